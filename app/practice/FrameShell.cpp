#include "practice/FrameShell.h"

#include "bank/TestSet.h"
#include "pages/PageShell.h"
#include "practice/ListVek.h"
#include "practice/ScreenParts.h"
#include "scene/Director.h"
#include "shell/CoverLayer.h"

using namespace stage;

namespace {
const char* const kItalicFont = "TimesNewRomanPS-ItalicMT";
const char* const kBoldItalicFont = "TimesNewRomanPS-BoldItalicMT";
}  // namespace

bool FrameShell::initFrame() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    const float W = visibleSize.width, H = visibleSize.height;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    const Vec2 nextAt(ox + W - 60, oy + 50), menuAt(ox + 60, oy + 50), tipAt(ox + W - 50, oy + H - 150);

    addChild(LayerColor::create(Color4B(255, 255, 255, 255)), 0);
    screen::addBars(this, visibleOrigin, visibleSize, 2);
    if (variant.hasNext) screen::addButtonOutline(this, nextAt);
    screen::addButtonOutline(this, menuAt);

    Menu* buttons = Menu::create();
    if (variant.hasNext)
        buttons->addItem(screen::orangeItem(nextAt, 1, 0.6f, 1, 0.6f, [this](Ref* s) { gotoNext(s); }));
    buttons->addItem(screen::orangeItem(menuAt, 1, 0.6f, 1, 0.6f, [this](Ref* s) { showMenuPlane(s); }));
    buttons->addItem(screen::orangeItem(tipAt, 0.8f, 0.8f, 1, 1, [this](Ref* s) { showDirection(s); }));
    buttons->setPosition(0, 0);
    addChild(buttons, 4, kButtonMenuTag);

    screen::addButtonLabel(this, "Tip", tipAt);
    if (variant.hasNext) screen::addButtonLabel(this, "Next", nextAt);
    screen::addButtonLabel(this, "Menu", menuAt);

    Layer* loading = Layer::create();
    loading->addChild(screen::label("Loading...", screen::kBoldFont, 48, Vec2(W / 2, H / 2), screen::kBlack));
    addChild(loading, 1, kLoadingTag);
    return true;
}

void FrameShell::leaveLoading(int testSet, const std::string& number) {
    removeChildByTag(kLoadingTag);
    testName = TestSet::getTestNameById(testSet).name;
    infoLab = screen::label(testName + variant.progressMark + number, screen::kBoldFont, 30,
                            Vec2(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + 50));
    addChild(infoLab, 6);
}

void FrameShell::showPage(Node* page) {
    removeChildByTag(kPageTag);
    if (page) addChild(page, 1, kPageTag);
}

MenuItem* FrameShell::nextItem() const {
    auto* buttons = dynamic_cast<Menu*>(getChildByTag(kButtonMenuTag));
    if (!variant.hasNext || !buttons) return nullptr;
    std::vector<MenuItem*> items = buttons->items();
    return items.empty() ? nullptr : items.front();
}

void FrameShell::showDirection(Ref*) {
    const float W = visibleSize.width, H = visibleSize.height;
    addChild(CoverLayer::create(), 100, kCoverTag);
    Layer* panel = Layer::create();
    panel->setPosition(0, 0);
    addChild(panel, 101, kDirectionTag);

    Label* title = screen::label(variant.title, screen::kBoldFont, 40, Vec2(W / 2, H - 250),
                                 screen::opaque(screen::kOrange));
    title->setHorizontalAlignment(TextAlign::Center);
    panel->addChild(title, 4);
    Label* text = screen::label(variant.tip(), kItalicFont, 30, Vec2(W / 2, H - 350), screen::kBlack);
    text->setWidth(W - 160);
    text->setAnchorPoint(Vec2(0.5f, 1));
    panel->addChild(text, 4);
    Sprite* background = screen::rect((W - 90) / 100, (H - 300) / 100);
    background->setPosition(W / 2, H / 2);
    panel->addChild(background, 3);
    Sprite* border = screen::rect((W - 86) / 100, (H - 296) / 100, screen::kOrange);
    border->setPosition(W / 2, H / 2);
    panel->addChild(border, 2);

    const Vec2 buttonAt(W / 2, 250);
    Menu* menu = Menu::create();
    MenuItemImage* seen =
        MenuItemImage::create(screen::rect(1.5f, 0.9f), screen::rect(1.5f, 0.9f, screen::kGrey),
                              [this](Ref* s) { closeDirection(s); });
    seen->setPosition(buttonAt);
    menu->addItem(seen);
    menu->setPosition(0, 0);
    panel->addChild(menu, 5);
    Sprite* outline = screen::rect(1.52f, 0.92f, screen::kOrange);
    outline->setPosition(buttonAt);
    panel->addChild(outline, 4);
    panel->addChild(screen::label("I see.", kBoldItalicFont, 40, buttonAt, screen::opaque(screen::kOrange)),
                    6);
}

void FrameShell::closeDirection(Ref*) {
    removeChildByTag(kCoverTag);
    removeChildByTag(kDirectionTag);
}

void FrameShell::showMenuPlane(Ref*) {
    if (!getChildByTag(kMenuPanelTag)) buildMenuPlane();
    Node* panel = getChildByTag(kMenuPanelTag);
    panel->setVisible(true);
    addChild(CoverLayer::create(), 20, kCoverTag);
    placePositionMark(panel);
}

void FrameShell::buildMenuPlane() {
    const float W = visibleSize.width;
    Node* panel = Node::create();
    panel->setPosition(0, 0);
    addChild(panel, 21, kMenuPanelTag);

    Sprite* band = screen::rect(W / 100, variant.lowMenuBand ? 1 : 3.2f);
    band->setAnchorPoint(Vec2(0, 0));
    band->setPosition(0, 0);
    panel->addChild(band, 0);

    const float size = variant.lowMenuBand ? 40 : 50;
    const Vec2 backAt = variant.lowMenuBand ? Vec2(3 * W / 4, 50) : Vec2(W / 2, 150);
    const Vec2 cancelAt = variant.lowMenuBand ? Vec2(W / 4, 50) : Vec2(W / 2, 50);
    MenuItemLabel* back = MenuItemLabel::create(
        screen::label("Back", screen::kBoldFont, size, Vec2(), screen::opaque(screen::kOrange)),
        [this](Ref* s) { gotoBack(s); });
    back->setPosition(backAt);
    MenuItemLabel* cancel = MenuItemLabel::create(
        screen::label("Cancel", screen::kBoldFont, size, Vec2(), screen::opaque(screen::kRed)),
        [this](Ref* s) { closeMenuPlane(s); });
    cancel->setPosition(cancelAt);
    Menu* entries = Menu::createWithItems({cancel, back});
    entries->setPosition(0, 0);
    panel->addChild(entries, 1);

    addNumberButtons(panel);
}

void FrameShell::closeMenuPlane(Ref*) {
    if (Node* panel = getChildByTag(kMenuPanelTag)) panel->setVisible(false);
    removeChildByTag(kCoverTag);
}

void FrameShell::gotoBack(Ref*) {
    Director::getInstance()->replaceScene(ListVek::createScene());
}

void FrameShell::pauseTing() {
    auto* page = dynamic_cast<PageShell*>(getChildByTag(kPageTag));
    if (page && page->audioPlayer) page->audioPlayer->callback_pause(nullptr);
}
