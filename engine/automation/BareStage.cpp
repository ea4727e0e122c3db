/*
 * Starts the session first, then gives the director a view and an empty scene to run.
 */
#include "automation/BareStage.h"

#include "platform/View.h"
#include "scene/Director.h"
#include "scene/Node.h"

namespace stage::automation {

BareStage::BareStage(const BareStageOptions& options) {
    session_ = std::make_unique<Session>(options.session);
    // Each side falls back on its own: a viewWidth of 320 with a viewHeight of 0 gives 320 by the
    // session's height.
    const int width = options.viewWidth > 0 ? options.viewWidth : options.session.width;
    const int height = options.viewHeight > 0 ? options.viewHeight : options.session.height;
    View* view = options.drawn ? View::createOffscreen(width, height) : View::createNull(width, height);
    Director::getInstance()->setOpenGLView(inDesignSpace(view));
    scene_ = Scene::create();
    Director::getInstance()->runWithScene(scene_);
}

BareStage::~BareStage() {
    session_.reset();
}

View* BareStage::inDesignSpace(View* view) {
    if (view) view->setDesignResolutionSize(640, 960, ResolutionPolicy::FixedWidth);
    return view;
}

}  // namespace stage::automation
