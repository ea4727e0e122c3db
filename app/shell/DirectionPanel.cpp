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
    if (CoverLayer* cover = CoverLayer::create()) frame->addChild(cover, 100, tagOf(Tag::Cover));
    Layer* panel = Layer::create();
    panel->setPosition(0, 0);
    frame->addChild(panel, 101, tagOf(Tag::DirectionPanel));

    Label* heading = label(title, kBoldFont, 40, Vec2(W / 2, H - 250), orange);
    heading->setHorizontalAlignment(TextAlign::Center);
    panel->addChild(heading, 4);
    Label* body = label(text, "TimesNewRomanPS-ItalicMT", 30, Vec2(W / 2, H - 350), kBlack);
    body->setWidth(W - 160);
    body->setAnchorPoint(Vec2(0.5f, 1));
    panel->addChild(body, 4);

    Sprite* background = rect((W - 90) / 100, (H - 300) / 100);
    background->setPosition(W / 2, H / 2);
    panel->addChild(background, 3);
    Sprite* border = rect((W - 86) / 100, (H - 296) / 100, kOrange);
    border->setPosition(W / 2, H / 2);
    panel->addChild(border, 2);

    const Vec2 buttonAt(W / 2, 250);
    Menu* menu = Menu::create();
    MenuItemImage* button =
        MenuItemImage::create(rect(1.5f, 0.9f), rect(1.5f, 0.9f, kGrey), std::move(onClose));
    button->setPosition(buttonAt);
    menu->addItem(button);
    menu->setPosition(0, 0);
    panel->addChild(menu, 5);
    Sprite* outline = rect(1.52f, 0.92f, kOrange);
    outline->setPosition(buttonAt);
    panel->addChild(outline, 4);
    panel->addChild(label("I see.", "TimesNewRomanPS-BoldItalicMT", 40, buttonAt, orange), 6);
}

void closeDirectionPanel(Node* frame) {
    if (Node* cover = frame->getChildByTag(tagOf(Tag::Cover))) frame->removeChild(cover);
    if (Node* panel = frame->getChildByTag(tagOf(Tag::DirectionPanel))) frame->removeChild(panel);
}

}  // namespace screen
