/*
 * Builds and runs the parts a practice frame has around its page. initFrame() puts up the bars,
 * the buttons and a loading layer; once the data is there, leaveLoading() swaps that layer for the
 * progress label. Panels, page and loading layer are found again by their child tags rather than
 * through stored pointers, so the tags must stay unique within a frame. What differs between
 * sections comes from variant and from the virtual hooks for Next, the number buttons and the
 * position mark.
 */
#include "practice/FrameShell.h"

#include "bank/TestSet.h"
#include "input/Touch.h"
#include "pages/PageShell.h"
#include "practice/DirectionPanel.h"
#include "practice/ListVek.h"
#include "practice/ScreenParts.h"
#include "scene/Director.h"

using namespace stage;

bool FrameShell::initFrame() {
    if (!Layer::init()) return false;
    auto* director = Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    const float W = visibleSize.width, H = visibleSize.height;
    const float ox = visibleOrigin.x, oy = visibleOrigin.y;
    const Vec2 nextAt(ox + W - 60, oy + 50), menuAt(ox + 60, oy + 50), tipAt(ox + W - 50, oy + H - 150);

    screen::addScreenFrame(this, visibleSize, visibleOrigin, 2);
    Menu* buttons = Menu::create();
    // Next goes in before Menu and Tip because nextItem() takes the front of the menu's items.
    if (variant.hasNext) screen::addBarButton(this, buttons, nextAt, [this](Ref* s) { gotoNext(s); });
    screen::addBarButton(this, buttons, menuAt, [this](Ref* s) { showMenuPlane(s); });
    buttons->addItem(screen::orangeItem(tipAt, 0.8f, 0.8f, 1, 1, [this](Ref* s) { showDirection(s); }));
    // At the origin the items' positions are frame coordinates, so the labels added below to the
    // frame itself land on their buttons.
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

// Call once per load: each call adds a label and points infoLab at it. Until then infoLab is null
// and testName empty.
void FrameShell::leaveLoading(int testSet, const std::string& number) {
    removeChildByTag(kLoadingTag);
    testName = TestSet::getTestNameById(testSet).name;
    infoLab = screen::label(testName + variant.progressMark + number, screen::kBoldFont, 30,
                            Vec2(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + 50));
    addChild(infoLab, 6);
}

MenuItem* FrameShell::nextItem() const {
    auto* buttons = dynamic_cast<Menu*>(getChildByTag(kButtonMenuTag));
    // Without the hasNext test a frame that has no Next would hand out its Menu button, which is
    // then the first item.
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

// The panel is built only when no child carries its tag, but the position mark is placed at each
// opening, since the page shown may have changed in between.
void FrameShell::showMenuPlane(Ref*) {
    if (!getChildByTag(kMenuPanelTag)) buildMenuPlane();
    Node* panel = getChildByTag(kMenuPanelTag);
    screen::openPanel(this, panel, 20);
    placePositionMark(panel);
}

void FrameShell::buildMenuPlane() {
    const float W = visibleSize.width;
    const bool low = variant.lowMenuBand;
    Node* panel =
        screen::addBottomPanel(this, 21, kMenuPanelTag, W, low ? 100 : 320, low ? 40 : 50,
                               {{"Cancel", screen::kRed, low ? Vec2(W / 4, 50) : Vec2(W / 2, 50),
                                 [this](Ref* s) { closeMenuPlane(s); }},
                                {"Back", screen::kOrange, low ? Vec2(3 * W / 4, 50) : Vec2(W / 2, 150),
                                 [this](Ref* s) { gotoBack(s); }}});
    addNumberButtons(panel);
}

void FrameShell::closeMenuPlane(Ref*) {
    screen::closePanel(this, kMenuPanelTag);
}

void FrameShell::gotoBack(Ref*) {
    Director::getInstance()->replaceScene(ListVek::createScene());
}

bool FrameShell::onKeyPressed(const stage::KeyEvent& event) {
    // Other keys are reported as not handled; Esc counts as handled whether or not a panel was
    // open.
    if (event.key != stage::Key::Escape) return false;
    screen::escapeFrame(this, kDirectionTag, kMenuPanelTag);
    return true;
}

void FrameShell::pauseTing() {
    // There may be no page yet while loading; dynamic_cast then gives null, as it does for a child
    // that is not a PageShell, and nothing is paused.
    auto* page = dynamic_cast<PageShell*>(getChildByTag(kPageTag));
    if (page && page->audioPlayer) page->audioPlayer->callback_pause(nullptr);
}
