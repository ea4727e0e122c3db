// A text widget: a system-font label whose measured size is the widget's content size.
#pragma once
#include <string>

#include "ui/StyledLabel.h"
#include "ui/Widget.h"

namespace stage::ui {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);

    void setString(const std::string& text);
    const std::string& getString() const { return label_.text(); }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return label_.style().font; }
    void setFontSize(float size);
    float getFontSize() const { return label_.style().size; }
    void setTextColor(const Color4B& color) { label_.setColor(color); }
    const Color4B& getTextColor() const { return label_.style().color; }
    // A width wraps the text; a height of 0 lets it grow with the text.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextAlign align) { label_.setAlign(align); }
    Label* getVirtualRenderer() const { return label_.label(); }

    const char* typeName() const override { return "Text"; }
    void describe(NodeInfo& info) const override;

protected:
    Text() = default;
    bool init() override;

private:
    // The label sits at the widget's lower-left corner, so the widget's anchor places the text.
    void fitToLabel();

    StyledLabel label_{this, 0};
};

}  // namespace stage::ui
