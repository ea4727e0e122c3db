/*
 * Keeps up to three child sprites, one for each state, under a title. loadTextures builds them and
 * takes the button's box from the normal one. After that, enabling, disabling and press changes
 * only choose which sprite is visible, through updateImages, and setColor passes the tint on to
 * whichever sprites exist.
 */
#include "ui/Button.h"

#include "scene/Sprite.h"
#include "ui/ImageView.h"

namespace stage::ui {

Button* Button::create() {
    return createAutoreleased(new Button());
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled, type);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    // The old sprites are children of the button, so they must go before the pointers are
    // overwritten, or they would stay on show behind the new ones.
    for (Sprite* old : {normal_, pressed_, disabled_})
        if (old) old->removeFromParent();
    normalFile_ = normal;
    normal_ = makeWidgetImage(this, normal, type, -1);
    pressed_ = makeWidgetImage(this, pressed, type, -1);
    disabled_ = makeWidgetImage(this, disabled, type, -1);
    // Without a normal image the box is empty, even if the other images loaded.
    setContentSize(normal_ ? normal_->getContentSize() : Size());
    centreTitle();
    // The sprites are new and untinted, so the button's current colour is applied again.
    setColor(getColor());
    updateImages();
}

void Button::setTitleText(const std::string& text) {
    title_.setText(text);
    // centreTitle does nothing without a label, so the label is made first.
    title_.ensure();
    centreTitle();
}

Color3B Button::getTitleColor() const {
    const Color4B& c = title_.style().color;
    return Color3B(c.r, c.g, c.b);
}

void Button::setColor(const Color3B& color) {
    Widget::setColor(color);
    for (Sprite* image : {normal_, pressed_, disabled_})
        if (image) image->setColor(color);
}

void Button::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    updateImages();
}

void Button::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.image = normalFile_;
    if (!title_.text().empty()) info.text = title_.text();
    info.selected = isHighlighted();
}

// One image at a time: disabled, else pressed while the finger is on it, else normal; a missing
// variant falls back to the normal image.
void Button::updateImages() {
    Sprite* shown = normal_;
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isEnabled() && isHighlighted() && pressed_)
        shown = pressed_;
    for (Sprite* image : {normal_, pressed_, disabled_})
        if (image) image->setVisible(image == shown);
}

void Button::centreTitle() {
    if (Label* title = title_.label())
        title->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

}  // namespace stage::ui
