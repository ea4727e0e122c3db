#include "test/RecordFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bank/ScoreCounters.h"
#include "input/Touch.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "shell/Tags.h"
#include "ui/Button.h"

using namespace stage;
using screen::kOrange;

namespace {

// The bars over everything the chart draws (z 2); "Back" and "Clear" share one bar menu.
const ScreenShell::Layout kLayout = {
    .barZ = 2,
    .backBar = false,
    .sceneZ = 1,
    .sceneTag = tagOf(Tag::SceneB),
    .back = &navigation::mainPage,
};

// No answers yet gives 0 rather than a division by zero; more right than answered stays above 1.
float shareOf(int right, int done) {
    return done > 0 ? static_cast<float>(static_cast<double>(right) / static_cast<double>(done)) : 0.0f;
}

void addText(Node* screen, const std::string& text, float size, Vec2 anchor, Vec2 at, int z) {
    Label* label = screen::label(text, screen::kPlainFont, size, at, screen::opaque(kOrange));
    label->setAnchorPoint(anchor);
    screen->addChild(label, z);
}

void addLine(Node* screen, float W, float thickness, Vec2 anchor, Vec2 at, int z) {
    Sprite* line = screen::rect((W - 190) / 100, thickness / 100, kOrange);
    line->setAnchorPoint(anchor);
    line->setPosition(at);
    screen->addChild(line, z);
}

std::string formatCount(const char* format, int value) {
    char text[20];
    snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

RecordFrame::RecordFrame() : ScreenShell(kLayout) {}

bool RecordFrame::build() {
    const float W = visibleSize.width;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    const Vec2 backAt(ox + 60, oy + 50), clearAt(ox + W - 60, oy + 50);
    Menu* menu = Menu::create();
    screen::addBarButton(this, menu, backAt, [this](Ref* s) { gotoBack(s); });
    screen::addBarButton(this, menu, clearAt, [this](Ref* s) { showMenuPlane(s); });
    menu->setPosition(0, 0);
    addChild(menu, 4);
    screen::addButtonLabel(this, "Back", backAt);
    screen::addButtonLabel(this, "Clear", clearAt);

    initRecord();
    addBookButton();
    addStatsButton();
    return true;
}

// "学习统计" in the middle of the top bar, where nothing else stands: white on orange in a white
// rim, like the bar buttons but wide enough for its four characters; above the chart, under the
// confirmation's cover, which keeps it from reacting as it keeps "Back" and "Clear".
void RecordFrame::addStatsButton() {
    const Vec2 at(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height - 50);
    Node* entry = Node::create();
    addChild(entry, zOf(Z::StatsButton));
    if (Sprite* rim = screen::rect(1.64f, 0.64f)) {
        rim->setPosition(at);
        entry->addChild(rim, 0);
    }
    ui::Button* button = ui::Button::create(screen::kSquare, "", "", ui::Widget::TextureResType::LOCAL);
    button->setScale(1.6f, 0.6f);
    button->setColor(kOrange);
    button->setPosition(at);
    button->addClickEventListener([](Ref*) { navigation::go(navigation::statistics()); });
    entry->addChild(button, 1);
    entry->addChild(screen::label("学习统计", screen::kSansFont, 30, at), 2);
}

// "错题本" in the middle of the bottom bar, made like "Back" and "Clear" but above everything the
// screen draws (so nothing of it moves in the drawing order) and under the confirmation's cover.
void RecordFrame::addBookButton() {
    const Vec2 at(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + 50);
    Node* entry = Node::create();
    addChild(entry, zOf(Z::BookButton));
    screen::addLoneBarButton(entry, at, "错题本", [](Ref*) { navigation::go(navigation::wrongBook()); });
    // Chinese strokes stand taller than "Back": the label sits lower, so all of it is on the orange
    // (whose top is 10 points above the bar button's centre) and none on the white rim.
    for (Node* child : entry->getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) label->setPosition(at.x, at.y - 9);
}

void RecordFrame::initRecord() {
    const ScoreCounters::Counts counts = ScoreCounters::read();
    const auto kinds = sectionKinds::classic();
    const int n = static_cast<int>(kinds.size());

    const float W = visibleSize.width, H = visibleSize.height;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    float b = oy + H / 2 - 25;
    const float h = H / 2 - 180;
    const float w = W - 200;
    // The columns stand a quarter of the chart apart, centred.
    auto column = [&](int i) { return ox + W / 2 + (static_cast<float>(i) - (n - 1) / 2.0f) * (w / 4); };

    addLine(this, W, 4, Vec2(0.5f, 0), Vec2(ox + W / 2, b + 36), 10);
    addLine(this, W, 1, Vec2(0.5f, 1), Vec2(ox + W / 2, b + 40 + h / 2), 11);
    addLine(this, W, 1, Vec2(0.5f, 1), Vec2(ox + W / 2, b + 40 + h), 11);
    for (int i = 0; i < n; ++i)
        addText(this, kinds[static_cast<size_t>(i)]->chartName, 25, Vec2(0.5f, 0.5f), Vec2(column(i), b + 20),
                i == 0 ? 25 : 10);
    addText(this, "0%", 30, Vec2(1, 0.5f), Vec2(ox + 85, b + 40), 10);
    addText(this, "50%", 30, Vec2(1, 0.5f), Vec2(ox + 85, b + 40 + h / 2), 10);
    addText(this, "100%", 30, Vec2(1, 0.5f), Vec2(ox + 85, b + 40 + h), 10);

    const float halfScale = static_cast<float>(h * 0.5 / 100);
    // Only a damaged store holds more right than answered (or a negative count): the share stays as
    // it is, but the bar it draws stops at the top bar's lower edge and never hangs below the axis.
    const float tallest = std::max(0.0f, (oy + H - 100) - (b + 40)) / 100;
    for (int i = 0; i < n; ++i) {
        Sprite* bar = screen::rect(1, halfScale, kOrange);
        bar->setAnchorPoint(Vec2(0.5f, 0));
        bar->setPosition(column(i), b + 40);
        addChild(bar, 20);
        float scale = shareOf(counts.right(i), counts.done(i)) * h / 100;
        bar->runAction(
            ScaleTo::create(1.0f, 1, std::isfinite(scale) ? std::clamp(scale, 0.0f, tallest) : 0.0f));
    }

    b -= 50;
    const float right = ox + (W + W) / 3;
    const float left = right + 10;
    const Vec2 bottomMiddle(0.5f, 0), lowerRight(1, 0), lowerLeft(0, 0);
    addText(this, "RECORD", 40, bottomMiddle, Vec2(ox + W / 2, b - 50), 20);
    // The table's rows, 50 points apart under its headings; the names, then the rights, then the
    // counts answered, as the drawing order has always been.
    auto rowY = [&](int i) { return b - (150 + 50 * static_cast<float>(i)); };
    for (int i = 0; i < n; ++i)
        addText(this, kinds[static_cast<size_t>(i)]->label, 30, bottomMiddle, Vec2(ox + W / 4, rowY(i)), 20);
    addText(this, "Right /", 30, lowerRight, Vec2(right, b - 100), 20);
    for (int i = 0; i < n; ++i)
        addText(this, formatCount("%d /", counts.right(i)), 30, lowerRight, Vec2(right, rowY(i)), 20);
    addText(this, "Do", 30, lowerLeft, Vec2(left, b - 100), 20);
    for (int i = 0; i < n; ++i)
        addText(this, formatCount("%d", counts.done(i)), 30, lowerLeft, Vec2(left, rowY(i)), 20);
}

void RecordFrame::showMenuPlane(Ref*) {
    Node* panel = getChildByTag(tagOf(Tag::ConfirmPanel));
    if (!panel) {
        const float W = visibleSize.width;
        panel = screen::addBottomPanel(
            this, zOf(Z::ConfirmPanel), tagOf(Tag::ConfirmPanel), W, 200, 40,
            {
                {"NO", screen::kRed, Vec2(W / 4, 50), [this](Ref* s) { closeMenuPlane(s); }},
                {"YES", screen::kAlarmRed, Vec2(W * 3 / 4, 50), [this](Ref* s) { clearData(s); }},
            });
        panel->addChild(screen::label("你确定要清除成绩记录吗？", screen::kBoldFont, 40, Vec2(W / 2, 150),
                                      screen::kBlack),
                        1);
    }
    screen::openPanel(this, panel, zOf(Z::ConfirmCover), [this] { closeMenuPlane(nullptr); });
}

void RecordFrame::closeMenuPlane(Ref*) {
    screen::closePanel(this, tagOf(Tag::ConfirmPanel));
}

void RecordFrame::clearData(Ref*) {
    ScoreCounters::clearAll();
    navigation::go(navigation::records());
}
