/*
 * Keeps a label's text and style in fields of its own and applies them to a label that may not
 * exist yet. Each setter stores its value first and touches the label only if there is one, so
 * whatever is set before ensure() takes effect when rebuild() makes the label.
 */
#include "ui/StyledLabel.h"

namespace stage::ui {

Label* StyledLabel::ensure() {
    if (!label_) rebuild();
    return label_;
}

void StyledLabel::setText(const std::string& text) {
    text_ = text;
    if (label_) label_->setString(text);
}

void StyledLabel::setFont(const std::string& font, float size) {
    style_.font = font;
    style_.size = size;
    if (label_) rebuild();
}

void StyledLabel::setColor(const Color4B& color) {
    style_.color = color;
    if (label_) label_->setTextColor(color);
}

void StyledLabel::setDimensions(const Size& dimensions) {
    style_.dimensions = dimensions;
    if (label_) label_->setDimensions(dimensions.width, dimensions.height);
}

void StyledLabel::setAlign(TextAlign align) {
    style_.align = align;
    if (label_) label_->setHorizontalAlignment(align);
}

void StyledLabel::rebuild() {
    Label* label =
        Label::createWithSystemFont(text_, style_.font, style_.size, style_.dimensions, style_.align);
    // On failure label_ and the tree stay as they were, so ensure() can return null and its next
    // call tries again.
    if (!label) return;
    label->setTextColor(style_.color);
    if (label_) {
        // Copied before removeFromParent(), since the old label may be gone after it.
        label->setAnchorPoint(label_->getAnchorPoint());
        label->setPosition(label_->getPosition());
        label->setVisible(label_->isVisible());
        label_->removeFromParent();
    } else {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    label_ = label;
    parent_->addChild(label, z_);
}

}  // namespace stage::ui
