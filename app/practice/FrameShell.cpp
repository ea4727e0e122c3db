#include "practice/FrameShell.h"

#include "bank/TestSet.h"
#include "pages/PageShell.h"
#include "practice/DirectionPanel.h"
#include "practice/ListVek.h"
#include "practice/ScreenParts.h"
#include "scene/Director.h"
#include "shell/CoverLayer.h"

using namespace stage;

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

MenuItem* FrameShell::nextItem() const {
    auto* buttons = dynamic_cast<Menu*>(getChildByTag(kButtonMenuTag));
    if (!variant.hasNext || !buttons) return nullptr;
    std::vector<MenuItem*> items = buttons->items();
    return items.empty() ? nullptr : items.front();
}

void FrameShell::showDirection(Ref*) {
    screen::showDirectionPanel(this, visibleSize, variant.title, variant.tip(),
                               [this](Ref* s) { closeDirection(s); });
}

void FrameShell::closeDirection(Ref*) {
    screen::closeDirectionPanel(this);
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
