/*
 * Shows an image through a child sprite and takes the widget's size from it. The two free
 * functions at the end also serve other widgets: makeWidgetImage creates and attaches the sprite,
 * after checkTextureType has logged an unsupported kind.
 */
#include "ui/ImageView.h"

#include "base/Log.h"
#include "scene/Sprite.h"

namespace stage::ui {

ImageView* ImageView::create() {
    return createAutoreleased(new ImageView());
}

ImageView* ImageView::create(const std::string& file, TextureResType type) {
    ImageView* view = create();
    if (view) view->loadTexture(file, type);
    return view;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    // The tint is set on the widget but the pixels belong to the child sprite, so colour has to
    // cascade.
    setCascadeColorEnabled(true);
    return true;
}

void ImageView::loadTexture(const std::string& file, TextureResType type) {
    if (sprite_) sprite_->removeFromParent();
    file_ = file;
    sprite_ = makeWidgetImage(this, file, type, 0);
    // An empty name or a failed load leaves the widget with no size.
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ImageView::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.image = file_;
}

Sprite* makeWidgetImage(Node* parent, const std::string& file, Widget::TextureResType type, int z) {
    if (file.empty()) return nullptr;
    checkTextureType(file, type);
    Sprite* sprite = Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(0, 0);
    // The parent's child list holds the sprite; callers keep a plain pointer.
    parent->addChild(sprite, z);
    return sprite;
}

void checkTextureType(const std::string& file, Widget::TextureResType type) {
    if (type == Widget::TextureResType::PLIST)
        log("ui: no sprite-frame atlases; \"%s\" is loaded as a local file", file.c_str());
}

}  // namespace stage::ui
