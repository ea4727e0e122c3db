// A widget's own label together with the style it is made in. Text, colour, wrap and alignment
// change in place; labels take font and size only when made, so a change of either makes a new
// label in the old one's place (same slot, anchor, position and visibility).
#pragma once
#include <string>

#include "scene/Label.h"

namespace stage::ui {

struct LabelStyle {
    std::string font = "Arial";
    float size = 20;
    Color4B color;
    Size dimensions;
    TextAlign align = TextAlign::Left;
};

class StyledLabel {
public:
    StyledLabel(Node* parent, int z) : parent_(parent), z_(z) {}
    StyledLabel(const StyledLabel&) = delete;
    StyledLabel& operator=(const StyledLabel&) = delete;

    // Makes the label (centred anchor) if there is none yet.
    Label* ensure();
    // Null until made.
    Label* label() const { return label_; }
    const std::string& text() const { return text_; }
    const LabelStyle& style() const { return style_; }

    void setText(const std::string& text);
    void setFont(const std::string& font, float size);
    void setColor(const Color4B& color);
    void setDimensions(const Size& dimensions);
    void setAlign(TextAlign align);

private:
    void rebuild();

    Node* parent_;
    int z_;
    std::string text_;
    LabelStyle style_;
    Label* label_ = nullptr;
};

}  // namespace stage::ui
