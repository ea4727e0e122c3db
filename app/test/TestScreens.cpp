/*
 * Free functions that build and switch parts of a screen node handed to them. They keep no state:
 * panel and cover are children of the screen, found again by their tags when the panel closes.
 */
#include "test/TestScreens.h"

#include "practice/ScreenParts.h"
#include "shell/CoverLayer.h"

using namespace stage;

namespace testscreen {

void addScreenFrame(Node* screen, Size size, Vec2 origin, int barZ) {
    screen->addChild(LayerColor::create(Color4B(255, 255, 255, 255)), 0);
    screen::addBars(screen, origin, size, barZ);
}

MenuItemImage* addBarButton(Node* screen, Menu* menu, Vec2 at, MenuItem::Callback callback) {
    screen::addButtonOutline(screen, at);
    MenuItemImage* item = screen::orangeItem(at, 1, 0.6f, 1, 0.6f, std::move(callback));
    menu->addItem(item);
    return item;
}

Node* addBottomPanel(Node* screen, int z, int tag, float width, float bandHeight, float fontSize,
                     std::initializer_list<PanelEntry> entries) {
    Node* panel = Node::create();
    panel->setPosition(0, 0);
    screen->addChild(panel, z, tag);

    // rect takes hundreds of points: a band 300 high is passed as 3.
    Sprite* band = screen::rect(width / 100, bandHeight / 100);
    band->setAnchorPoint(Vec2(0, 0));
    band->setPosition(0, 0);
    panel->addChild(band, 0);

    Menu* menu = Menu::create();
    for (const PanelEntry& entry : entries) {
        Label* text =
            screen::label(entry.text, screen::kBoldFont, fontSize, Vec2(), screen::opaque(entry.color));
        MenuItemLabel* item = MenuItemLabel::create(text, entry.callback);
        item->setPosition(entry.at);
        menu->addItem(item);
    }
    // With menu and panel both at (0, 0), each entry's `at` counts from the screen node's own
    // origin.
    menu->setPosition(0, 0);
    panel->addChild(menu, 1);
    return panel;
}

// `coverZ` must be lower than the panel's z, or the cover would lie over the entries.
void openPanel(Node* screen, Node* panel, int coverZ) {
    panel->setVisible(true);
    if (CoverLayer* cover = CoverLayer::create()) screen->addChild(cover, coverZ, kCoverTag);
}

// The panel is only hidden, so openPanel can show it again; the cover is removed because each
// opening adds its own.
void closePanel(Node* screen, int panelTag) {
    if (Node* panel = screen->getChildByTag(panelTag)) panel->setVisible(false);
    if (Node* cover = screen->getChildByTag(kCoverTag)) screen->removeChild(cover);
}

}  // namespace testscreen
