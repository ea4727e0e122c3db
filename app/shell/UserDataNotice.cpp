#include "shell/UserDataNotice.h"

#include "bank/WorkingCopy.h"
#include "platform/SettingsStore.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/CoverLayer.h"

using namespace stage;

namespace {
bool requested = false;
bool copyFailed = false;
bool storeTrouble = false;

const Color3B kOrange(246, 130, 31);
const Color3B kGrey(192, 192, 192);
const char kMessage[] = "学习记录的保存出现了问题，部分成绩可能没有保存。";
const char kCopyMessage[] = "题库无法复制到设备上（存储空间可能不足），题目暂时无法显示。";

// The store's own words come first; a restore says what the student has back, a failed copy why
// the papers are missing.
std::string messageText() {
    std::string text;
    if (storeTrouble || !copyFailed) {
        text = kMessage;
        const std::string& note = SettingsStore::getInstance()->troubleNote();
        if (!note.empty()) text += "\n" + note;
    }
    if (copyFailed) text += (text.empty() ? "" : "\n") + std::string(kCopyMessage);
    return text;
}

Sprite* rect(float sx, float sy, const Color3B& color) {
    Sprite* sprite = Sprite::create("p100.png");
    sprite->setScale(sx, sy);
    sprite->setColor(color);
    return sprite;
}

void close() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    for (int tag : {UserDataNotice::kCoverTag, UserDataNotice::kPanelTag})
        if (Node* node = scene->getChildByTag(tag)) scene->removeChild(node);
}

void show() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        // Nothing to show it on yet: try again at the next frame.
        Director::getInstance()->defer(show);
        return;
    }
    const Size visible = Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    if (CoverLayer* cover = CoverLayer::create()) {
        cover->setOnEscape(close);
        scene->addChild(cover, UserDataNotice::kCoverZ, UserDataNotice::kCoverTag);
    }
    Layer* panel = Layer::create();
    panel->setPosition(0, 0);
    scene->addChild(panel, UserDataNotice::kPanelZ, UserDataNotice::kPanelTag);

    Sprite* border = rect((W - 86) / 100, 3.04f, kOrange);
    border->setPosition(W / 2, H / 2);
    panel->addChild(border, 0);
    Sprite* background = rect((W - 90) / 100, 3.0f, Color3B::WHITE);
    background->setPosition(W / 2, H / 2);
    panel->addChild(background, 1);

    Label* message = Label::createWithSystemFont(messageText(), "TimesNewRomanPS-BoldMT", 30);
    message->setTextColor(Color4B(0, 0, 0, 255));
    message->setWidth(W - 160);
    message->setHorizontalAlignment(TextAlign::Center);
    message->setPosition(W / 2, H / 2 + 60);
    panel->addChild(message, 2);

    const Vec2 buttonAt(W / 2, H / 2 - 80);
    Menu* menu = Menu::create();
    MenuItemImage* button = MenuItemImage::create(rect(1.5f, 0.9f, Color3B::WHITE), rect(1.5f, 0.9f, kGrey),
                                                  [](Ref*) { close(); });
    // An image item draws its images from the lower-left corner of its 100-point box: this puts the
    // 150 x 90 button inside its outline.
    button->setPosition(buttonAt.x - 25, buttonAt.y + 5);
    menu->addItem(button);
    menu->setPosition(0, 0);
    panel->addChild(menu, 3);
    Sprite* outline = rect(1.52f, 0.92f, kOrange);
    outline->setPosition(buttonAt);
    panel->addChild(outline, 2);
    Label* seen = Label::createWithSystemFont("I see.", "TimesNewRomanPS-BoldItalicMT", 40);
    seen->setTextColor(Color4B(kOrange.r, kOrange.g, kOrange.b, 255));
    seen->setPosition(buttonAt);
    panel->addChild(seen, 4);
}
}  // namespace

void UserDataNotice::install() {
    requested = false;
    copyFailed = false;
    storeTrouble = false;
    SettingsStore::getInstance()->setTroubleHandler([] {
        storeTrouble = true;
        request();
    });
    WorkingCopy::setTroubleHandler(requestForCopy);
}

void UserDataNotice::requestForCopy() {
    copyFailed = true;
    request();
}

void UserDataNotice::request() {
    if (requested) return;
    requested = true;
    Director::getInstance()->defer(show);
}
