// A system-font label. With zero dimensions it sizes itself to its text; with a width it wraps.
// The text is rasterised once per change, at the device's pixel density.
#pragma once
#include <string>

#include "render/Text.h"
#include "scene/Node.h"

namespace stage {

class Label : public Node {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(0, 0),
                                       TextAlign hAlign = TextAlign::Left);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setHorizontalAlignment(TextAlign align);
    // A width of 0 turns wrapping off; a height of 0 lets the label grow with its text.
    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, dims_.height); }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    const std::string& getFontName() const { return style_.font; }
    float getFontSize() const { return style_.size; }
    // The measured size (also the content size).
    const Size& getContentSize() const { return Node::getContentSize(); }
    int getLineCount() const { return static_cast<int>(layout_.lines.size()); }

    void draw(Renderer& renderer, const DrawState& state) override;
    const char* typeName() const override { return "Label"; }
    void describe(NodeInfo& info) const override;

protected:
    Label();
    void relayout();
    void dropTexture();

    std::string text_;
    TextStyle style_;
    Size dims_;
    TextLayout layout_;
    Color4B textColor_;
    Texture* texture_ = nullptr;
    float texturePixelScale_ = 0;
};

}  // namespace stage
