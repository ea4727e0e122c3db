/*
 * Builds the directions panel as two children of the frame, a cover and a layer, each under a
 * fixed tag. Closing finds them again by those tags, so no pointer is kept between the two calls.
 * Esc and the button both run the caller's `onClose`; neither removes the panel by itself, so that
 * callback has to lead to closeDirectionPanel.
 */
#include "shell/DirectionPanel.h"

#include "scene/Label.h"
#include "scene/Sprite.h"
#include "shell/CoverLayer.h"
#include "shell/ScreenParts.h"
#include "shell/Tags.h"

using namespace stage;

namespace screen {

void showDirectionPanel(Node* frame, Size visible, const std::string& title, const std::string& text,
                        MenuItem::Callback onClose) {
    const float W = visible.width, H = visible.height;
    const Color4B orange = opaque(kOrange);
    if (CoverLayer* cover = CoverLayer::create()) {
        // Esc is "I see.".
        cover->setOnEscape([onClose] {
            // Esc has no menu item behind it, so the callback must accept a null sender.
            if (onClose) onClose(nullptr);
        });
        frame->addChild(cover, zOf(Z::DirectionCover), tagOf(Tag::Cover));
    }
    Layer* panel = Layer::create();
    panel->setPosition(0, 0);
    frame->addChild(panel, zOf(Z::DirectionPanel), tagOf(Tag::DirectionPanel));

    Label* heading = label(title, kBoldFont, 40, Vec2(W / 2, H - 250), orange);
    heading->setHorizontalAlignment(TextAlign::Center);
    panel->addChild(heading, 4);
    Label* body = label(text, kItalicFont, 30, Vec2(W / 2, H - 350), kBlack);
    body->setWidth(W - 160);
    // Anchored at its top edge, the text grows downwards from H - 350, so long directions never
    // climb into the heading. The card is W - 90 wide, so wrapping at W - 160 leaves 35 points on
    // each side.
    body->setAnchorPoint(Vec2(0.5f, 1));
    panel->addChild(body, 4);

    // The z values, not the order of adding, put the card behind the text: border 2, white 3, text
    // 4.
    addCard(panel, Vec2(W / 2, H / 2), Size(W - 90, H - 300), 2);
    addSeenButton(panel, Vec2(W / 2, 250), Vec2(W / 2, 250), 4, onClose);
}

void closeDirectionPanel(Node* frame) {
    if (Node* cover = frame->getChildByTag(tagOf(Tag::Cover))) frame->removeChild(cover);
    if (Node* panel = frame->getChildByTag(tagOf(Tag::DirectionPanel))) frame->removeChild(panel);
}

void addCard(Node* panel, Vec2 centre, Size inner, int z) {
    Sprite* background = rect(inner.width / 100, inner.height / 100);
    background->setPosition(centre);
    panel->addChild(background, z + 1);
    Sprite* border = rect((inner.width + 4) / 100, (inner.height + 4) / 100, kOrange);
    border->setPosition(centre);
    panel->addChild(border, z);
}

void addSeenButton(Node* panel, Vec2 at, Vec2 itemAt, int z, MenuItem::Callback onClose) {
    Menu* menu = Menu::create();
    MenuItemImage* button =
        MenuItemImage::create(rect(1.5f, 0.9f), rect(1.5f, 0.9f, kGrey), std::move(onClose));
    button->setPosition(itemAt);
    menu->addItem(button);
    // With the menu at (0, 0), `itemAt` is in the panel's coordinates, as `at` is.
    menu->setPosition(0, 0);
    panel->addChild(menu, z + 1);
    Sprite* outline = rect(1.52f, 0.92f, kOrange);
    outline->setPosition(at);
    panel->addChild(outline, z);
    panel->addChild(label("I see.", kBoldItalicFont, 40, at, opaque(kOrange)), z + 2);
}

}  // namespace screen
