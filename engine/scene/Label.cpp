/*
 * Measures text as soon as its string, width or height changes, but leaves turning it into pixels
 * until it is drawn. Each such change goes through relayout, which sets the content size and drops
 * the old texture; draw then renders a new one at the density it needs and keeps it. Text colour
 * is only a tint applied while drawing, so recolouring keeps the texture.
 */
#include "scene/Label.h"

#include <algorithm>
#include <cmath>

#include "render/Renderer.h"
#include "render/Texture.h"

namespace stage {

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    textColor_ = Color4B(255, 255, 255, 255);
}

Label::~Label() {
    if (texture_) texture_->release();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextAlign hAlign) {
    auto* label = createAutoreleased(new Label());
    if (!label) return nullptr;
    label->text_ = text;
    label->style_.font = font;
    label->style_.size = size;
    label->style_.align = hAlign;
    label->dims_ = dimensions;
    label->relayout();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setHorizontalAlignment(TextAlign align) {
    if (style_.align == align) return;
    style_.align = align;
    dropTexture();
}

void Label::setDimensions(float width, float height) {
    dims_ = Size(width, height);
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (textColor_ == color) return;
    textColor_ = color;
    changed();
}

// A fixed dimension is taken as given and a zero one from the measured text: dimensions of 200 by
// 0 with text measuring 150 by 60 give a content box of 200 by 60.
void Label::relayout() {
    style_.wrapWidth = dims_.width;
    layout_ = TextEngine::getInstance()->layout(text_, style_);
    Size size = layout_.size;
    if (dims_.width > 0) size.width = dims_.width;
    if (dims_.height > 0) size.height = dims_.height;
    setContentSize(size);
    dropTexture();
}

// The label owns one reference to its texture, given up here or in the destructor. The null left
// behind is what makes draw render again.
void Label::dropTexture() {
    changed();
    if (texture_) texture_->release();
    texture_ = nullptr;
    texturePixelScale_ = 0;
}

void Label::draw(Renderer& renderer, const DrawState& state) {
    if (layout_.lines.empty()) return;
    // Rasterise at the density of the pixels the label lands on, so text stays crisp when scaled.
    float pixelScale = renderer.pointScale() * std::max(std::abs(state.world.sx), std::abs(state.world.sy));
    if (pixelScale <= 0) return;
    // A point scale of 2 on a label scaled to 1.2 needs 2.4, so a texture made at 2.0 is replaced.
    // Differences up to 0.01 keep the old one, so rounding alone does not cost a new rendering.
    if (!texture_ || std::abs(texturePixelScale_ - pixelScale) > 0.01f) {
        dropTexture();
        texture_ = TextEngine::getInstance()->render(layout_, style_, pixelScale);
        texturePixelScale_ = pixelScale;
        if (!texture_) return;
    }
    const Size& content = getContentSize();
    // Text 30 high in a box 40 high starts at y 10, which puts its top on the box's top edge.
    Size textSize = texture_->contentSize();
    // Top-aligned inside the content box; the rendered width is the layout width.
    Rect local(0, content.height - textSize.height, textSize.width, textSize.height);
    Rect world = state.world.applyRect(local);
    Color4B tint(uint8_t(textColor_.r * state.color.r / 255), uint8_t(textColor_.g * state.color.g / 255),
                 uint8_t(textColor_.b * state.color.b / 255), uint8_t(textColor_.a * state.opacity / 255));
    renderer.drawTexture(texture_, world, tint);
}

void Label::describe(NodeInfo& info) const {
    info.text = text_;
    Color3B shown(uint8_t(textColor_.r * getColor().r / 255), uint8_t(textColor_.g * getColor().g / 255),
                  uint8_t(textColor_.b * getColor().b / 255));
    info.color = shown;
}

}  // namespace stage
