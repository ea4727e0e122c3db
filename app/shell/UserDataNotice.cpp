#include "shell/UserDataNotice.h"

#include "bank/WorkingCopy.h"
#include "platform/SettingsStore.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/CoverLayer.h"
#include "shell/DirectionPanel.h"
#include "shell/ScreenParts.h"
#include "shell/Tags.h"

using namespace stage;

namespace {
bool requested = false;
bool copyFailed = false;
bool storeTrouble = false;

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

    screen::addCard(panel, Vec2(W / 2, H / 2), Size(W - 90, 300), 0);

    Label* message =
        screen::label(messageText(), screen::kBoldFont, 30, Vec2(W / 2, H / 2 + 60), screen::kBlack);
    message->setWidth(W - 160);
    message->setHorizontalAlignment(TextAlign::Center);
    panel->addChild(message, 2);

    // An image item draws its images from the lower-left corner of its 100-point box: this puts the
    // 150 x 90 button inside its outline.
    const Vec2 buttonAt(W / 2, H / 2 - 80);
    screen::addSeenButton(panel, buttonAt, Vec2(buttonAt.x - 25, buttonAt.y + 5), 2, [](Ref*) { close(); });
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
