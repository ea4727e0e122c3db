/*
 * Wraps one StyledLabel in a widget and copies the label's measured size into the content size,
 * which is also the box Widget::hitTest() checks. Setters here that can change the measure update
 * label_ first and then call fitToLabel().
 */
#include "ui/Text.h"

namespace stage::ui {

Text* Text::create() {
    return createAutoreleased(new Text());
}

Text* Text::create(const std::string& text, const std::string& font, float size) {
    auto* widget = new Text();
    // No label exists yet, so both calls only store; ensure() in init() then makes the label with
    // them.
    widget->label_.setText(text);
    widget->label_.setFont(font, size);
    return createAutoreleased(widget);
}

bool Text::init() {
    if (!Widget::init()) return false;
    setCascadeColorEnabled(true);
    if (Label* label = label_.ensure()) {
        // Replaces the centred anchor of a first label; later rebuilds copy it over.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(0, 0);
    }
    fitToLabel();
    return true;
}

void Text::setString(const std::string& text) {
    if (text == label_.text()) return;
    label_.setText(text);
    fitToLabel();
}

void Text::setFontName(const std::string& font) {
    label_.setFont(font, label_.style().size);
    fitToLabel();
}

void Text::setFontSize(float size) {
    label_.setFont(label_.style().font, size);
    fitToLabel();
}

void Text::setTextAreaSize(const Size& size) {
    label_.setDimensions(size);
    fitToLabel();
}

void Text::describe(NodeInfo& info) const {
    Widget::describe(info);
    info.text = label_.text();
}

void Text::fitToLabel() {
    setContentSize(label_.label() ? label_.label()->getContentSize() : Size());
}

}  // namespace stage::ui
