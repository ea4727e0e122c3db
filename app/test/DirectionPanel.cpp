/*
 * Lays a modal direction panel over a frame and takes it away again. The cover and the panel are
 * children of the frame under their own tags, and closing finds them by those tags, so no pointer
 * is kept between the calls. The button only runs onClose, which has to lead to the closing.
 */
#include "test/DirectionPanel.h"

#include "practice/ScreenParts.h"
#include "scene/Label.h"
#include "scene/Sprite.h"
#include "shell/CoverLayer.h"
#include "test/TestScreens.h"

using namespace stage;

namespace testscreen {

void showDirectionPanel(Node* frame, Size visible, const std::string& title, const std::string& text,
                        MenuItem::Callback onClose) {
    const float W = visible.width, H = visible.height;
    const Color4B orange = screen::opaque(screen::kOrange);
    if (CoverLayer* cover = CoverLayer::create()) frame->addChild(cover, 100, kCoverTag);
    Layer* panel = Layer::create();
    panel->setPosition(0, 0);
    frame->addChild(panel, 101, kDirectionTag);

    Label* heading = screen::label(title, screen::kBoldFont, 40, Vec2(W / 2, H - 250), orange);
    heading->setHorizontalAlignment(TextAlign::Center);
    panel->addChild(heading, 4);
    Label* body = screen::label(text, "TimesNewRomanPS-ItalicMT", 30, Vec2(W / 2, H - 350), screen::kBlack);
    body->setWidth(W - 160);
    // Anchored at its top middle, the wrapped text grows downwards from H - 350, however many
    // lines it takes.
    body->setAnchorPoint(Vec2(0.5f, 1));
    panel->addChild(body, 4);

    Sprite* background = screen::rect((W - 90) / 100, (H - 300) / 100);
    background->setPosition(W / 2, H / 2);
    panel->addChild(background, 3);
    // 4 points larger each way than the background and one z lower, so a 2-point orange edge shows
    // all round.
    Sprite* border = screen::rect((W - 86) / 100, (H - 296) / 100, screen::kOrange);
    border->setPosition(W / 2, H / 2);
    panel->addChild(border, 2);

    const Vec2 buttonAt(W / 2, 250);
    Menu* menu = Menu::create();
    MenuItemImage* button = MenuItemImage::create(
        screen::rect(1.5f, 0.9f), screen::rect(1.5f, 0.9f, screen::kGrey), std::move(onClose));
    button->setPosition(buttonAt);
    menu->addItem(button);
    menu->setPosition(0, 0);
    panel->addChild(menu, 5);
    Sprite* outline = screen::rect(1.52f, 0.92f, screen::kOrange);
    outline->setPosition(buttonAt);
    // Over the background (3), under the button (5) and its label (6).
    panel->addChild(outline, 4);
    panel->addChild(screen::label("I see.", "TimesNewRomanPS-BoldItalicMT", 40, buttonAt, orange), 6);
}

void closeDirectionPanel(Node* frame) {
    // Each child is looked up separately, so closing with none open does nothing.
    if (Node* cover = frame->getChildByTag(kCoverTag)) frame->removeChild(cover);
    if (Node* panel = frame->getChildByTag(kDirectionTag)) frame->removeChild(panel);
}

}  // namespace testscreen
