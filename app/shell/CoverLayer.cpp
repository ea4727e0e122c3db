#include "shell/CoverLayer.h"

#include "input/Touch.h"
#include "scene/Director.h"

CoverLayer* CoverLayer::create() {
    return createAutoreleased(new CoverLayer());
}

bool CoverLayer::init() {
    if (!Layer::init()) return false;
    // It spans the screen and takes every touch, key and wheel: the page under it stays as drawn.
    setCoversScreen(true);
    stage::Size size = stage::Director::getInstance()->getVisibleSize();
    addChild(stage::LayerColor::create(stage::Color4B(0, 0, 0, 128), size.width, size.height), 0);

    stage::TouchListener* listener = stage::TouchListener::create();
    listener->onTouchBegan = [this](stage::Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](stage::Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](stage::Touch* touch) { onTouchEnded(touch); };
    listener->setSwallowTouches(true);
    // The wheel stops here like a touch: nothing under the panel scrolls.
    listener->onWheel = [](stage::Vec2, float) { return true; };
    addTouchListener(listener);
    return true;
}

// No hit test: the cover stands for the whole screen.
bool CoverLayer::onTouchBegan(stage::Touch*) {
    return true;
}

void CoverLayer::onTouchMoved(stage::Touch*) {}

void CoverLayer::onTouchEnded(stage::Touch*) {}

bool CoverLayer::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Escape) return true;
    if (!onEscape_) return true;
    // The close removes this cover; it stays alive until the handler returns.
    stage::RefGuard<CoverLayer> keep(this);
    std::function<void()> close = onEscape_;
    close();
    return true;
}
