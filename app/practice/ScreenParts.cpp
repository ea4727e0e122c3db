/*
 * Makes the shared drawing pieces out of one 100 × 100 image and system-font labels. Scale factors
 * are therefore hundredths of the wanted size in points. Functions that take a parent add the
 * piece to it; the others return a node that the caller must add.
 */
#include "practice/ScreenParts.h"

using namespace stage;

namespace screen {

// A const at namespace scope is local to its file by default; the `extern` declarations in the
// header let other files link to these.
const Color3B kOrange(246, 130, 31);
const Color3B kPaleOrange(251, 193, 143);
const Color3B kRed(224, 58, 62);
const Color3B kGrey(192, 192, 192);
const Color4B kBlack(0, 0, 0, 255);
const char* const kBoldFont = "TimesNewRomanPS-BoldMT";

Sprite* rect(float sx, float sy, const Color3B& color) {
    Sprite* sprite = Sprite::create("p100.png");
    sprite->setScale(sx, sy);
    sprite->setColor(color);
    return sprite;
}

Label* label(const std::string& text, const char* font, float size, Vec2 at, const Color4B& color) {
    Label* label = Label::createWithSystemFont(text, font, size);
    label->setTextColor(color);
    label->setPosition(at);
    return label;
}

Color4B opaque(const Color3B& color) {
    return Color4B(color.r, color.g, color.b, 255);
}

void addBars(Node* parent, Vec2 origin, Size size, int z) {
    Sprite* top = rect(size.width / 100, 1, kOrange);
    // Positions are centres, so a 100-point bar sits 50 points inside the edge: with origin 0 and
    // height 1920 it is centred on 1870 and covers 1820 to 1920.
    top->setPosition(origin.x + size.width / 2, origin.y + size.height - 50);
    parent->addChild(top, z);
    Sprite* bottom = rect(size.width / 100, 1, kOrange);
    bottom->setPosition(origin.x + size.width / 2, origin.y + 50);
    parent->addChild(bottom, z);
}

void addButtonOutline(Node* parent, Vec2 at) {
    Sprite* outline = rect(1.02f, 0.62f);
    outline->setPosition(at);
    parent->addChild(outline, 3);
}

MenuItemImage* orangeItem(Vec2 at, float nx, float ny, float sx, float sy, MenuItem::Callback callback) {
    MenuItemImage* item = MenuItemImage::create(rect(nx, ny), rect(sx, sy), std::move(callback));
    item->setColor(kOrange);
    item->setPosition(at);
    return item;
}

Label* addButtonLabel(Node* parent, const std::string& text, Vec2 at) {
    // A variable named `label` would hide the function called in its own initialiser.
    Label* text_label = label(text, kBoldFont, 30, at);
    parent->addChild(text_label, 5);
    return text_label;
}

}  // namespace screen
