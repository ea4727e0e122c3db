/*
 * Builds the shared screen pieces from scaled squares, labels and menus, and adds them to the
 * parent the caller passes. The larger pieces are made of the smaller ones: a lone bar button is
 * an outline, an item in its own menu and a label. A bottom panel is built once, then shown and
 * hidden, while its modal cover is made for each opening and found again by tag.
 */
#include "shell/ScreenParts.h"

#include "shell/CoverLayer.h"
#include "shell/Tags.h"

using namespace stage;

namespace screen {

Label* label(const std::string& text, const char* font, float size, Vec2 at, const Color4B& color) {
    Label* label = Label::createWithSystemFont(text, font, size);
    label->setTextColor(color);
    label->setPosition(at);
    return label;
}

void addBars(Node* parent, Vec2 origin, Size size, int z) {
    // The square is 100 points wide, so a width of 720 needs a scale of 7.2; a centre 50 points in
    // from the edge sets the 100-point bar flush with it.
    Sprite* top = rect(size.width / 100, 1, kOrange);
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
    Label* text_label = label(text, kBoldFont, 30, at);
    parent->addChild(text_label, 5);
    return text_label;
}

void addScreenFrame(Node* screen, Size size, Vec2 origin, int barZ) {
    screen->addChild(LayerColor::create(kWhite), 0);
    addBars(screen, origin, size, barZ);
}

MenuItemImage* addBarButton(Node* screen, Menu* menu, Vec2 at, MenuItem::Callback callback) {
    addButtonOutline(screen, at);
    MenuItemImage* item = orangeItem(at, 1, 0.6f, 1, 0.6f, std::move(callback));
    menu->addItem(item);
    return item;
}

void addLoneBarButton(Node* screen, Vec2 at, const std::string& text, MenuItem::Callback callback) {
    Menu* menu = Menu::create();
    addBarButton(screen, menu, at, std::move(callback));
    // With the menu at (0, 0), the item's position is in the parent's coordinates, the same ones
    // the outline and the label use.
    menu->setPosition(0, 0);
    screen->addChild(menu, 4);
    addButtonLabel(screen, text, at);
}

void addBackBar(Node* screen, Vec2 origin, MenuItem::Callback onBack) {
    addLoneBarButton(screen, Vec2(origin.x + 60, origin.y + 50), "Back", std::move(onBack));
}

Node* addBottomPanel(Node* screen, int z, int tag, float width, float bandHeight, float fontSize,
                     const std::vector<PanelEntry>& entries) {
    Node* panel = Node::create();
    panel->setPosition(0, 0);
    screen->addChild(panel, z, tag);

    Sprite* band = rect(width / 100, bandHeight / 100);
    // Anchored at its lower-left corner, the band grows up and right from (0, 0); a bandHeight of
    // 200 gives a scale of 2.
    band->setAnchorPoint(Vec2(0, 0));
    band->setPosition(0, 0);
    panel->addChild(band, 0);

    Menu* menu = Menu::create();
    for (const PanelEntry& entry : entries) {
        Label* text = label(entry.text, kBoldFont, fontSize, Vec2(), opaque(entry.color));
        MenuItemLabel* item = MenuItemLabel::create(text, entry.callback);
        item->setPosition(entry.at);
        menu->addItem(item);
    }
    menu->setPosition(0, 0);
    panel->addChild(menu, 1);
    return panel;
}

// Pair each opening with one closePanel: a cover is added on each call, and closing looks up a
// single one. The panel shows even if no cover could be made.
void openPanel(Node* screen, Node* panel, int coverZ, std::function<void()> close) {
    panel->setVisible(true);
    if (CoverLayer* cover = CoverLayer::create()) {
        cover->setOnEscape(std::move(close));
        screen->addChild(cover, coverZ, tagOf(Tag::Cover));
    }
}

// The panel stays a child with its callbacks, so the caller can find it by tag and open it again.
void closePanel(Node* screen, int panelTag) {
    if (Node* panel = screen->getChildByTag(panelTag)) panel->setVisible(false);
    if (Node* cover = screen->getChildByTag(tagOf(Tag::Cover))) screen->removeChild(cover);
}

}  // namespace screen
