/*
 * Builds the fixed parts of a frame and runs its buttons and panels, with the variant deciding
 * what differs. A derived frame calls initFrame first, since the title and both panels are laid
 * out from the visible size and origin it stores. leaveLoading then puts up the progress label,
 * and the virtual hooks supply directions, number buttons and the position mark. Children are
 * found again by tag, so the tags given here must match the later lookups.
 */
#include "frame/FrameShell.h"

#include "bank/TestSet.h"
#include "input/Touch.h"
#include "pages/PageShell.h"
#include "scene/Director.h"
#include "shell/DirectionPanel.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"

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
    // "Next" has to be added before the other buttons, because nextItem returns the menu's first
    // item.
    if (variant.hasNext) screen::addBarButton(this, buttons, nextAt, [this](Ref* s) { gotoNext(s); });
    screen::addBarButton(this, buttons, menuAt, [this](Ref* s) { showMenuPlane(s); });
    buttons->addItem(screen::orangeItem(tipAt, 0.8f, 0.8f, 1, 1, [this](Ref* s) { showDirection(s); }));
    buttons->setPosition(0, 0);
    addChild(buttons, 4, tagOf(Tag::ButtonMenu));

    screen::addButtonLabel(this, "Tip", tipAt);
    if (variant.hasNext) screen::addButtonLabel(this, "Next", nextAt);
    screen::addButtonLabel(this, "Menu", menuAt);

    Layer* loading = Layer::create();
    loading->addChild(screen::label("Loading...", screen::kBoldFont, 48, Vec2(W / 2, H / 2), screen::kBlack));
    addChild(loading, 1, tagOf(Tag::Loading));
    return true;
}

Label* FrameShell::addTitle(const std::string& text) {
    Label* title = screen::label(text, screen::kBoldFont, variant.titleSize,
                                 Vec2(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + 50));
    addChild(title, variant.titleZ);
    return title;
}

std::string FrameShell::paperName(int testSet) const {
    return TestSet::getTestNameById(testSet).name;
}

// Call it once per load: addTitle adds a new label each time and does not remove the one before
// it.
void FrameShell::leaveLoading(int testSet, const std::string& number) {
    testName = paperName(testSet);
    infoLab = addTitle(testName + progressMark() + number);
}

MenuItem* FrameShell::nextItem() const {
    auto* buttons = dynamic_cast<Menu*>(getChildByTag(tagOf(Tag::ButtonMenu)));
    // Without "Next" the first item would be "Menu", hence the check of hasNext.
    if (!variant.hasNext || !buttons) return nullptr;
    std::vector<MenuItem*> items = buttons->items();
    return items.empty() ? nullptr : items.front();
}

void FrameShell::showDirection(Ref*) {
    // Title and body are asked for at each opening, so a frame whose directions change with the
    // item shows the current ones.
    screen::showDirectionPanel(this, visibleSize, directionTitle(), directionBody(),
                               [this](Ref* s) { closeDirection(s); });
}

void FrameShell::closeDirection(Ref*) {
    screen::closeDirectionPanel(this);
}

void FrameShell::showMenuPlane(Ref*) {
    // The panel and its number buttons are built only when none is attached; the position mark is
    // placed at every opening, since the item may have changed.
    if (!getChildByTag(tagOf(Tag::MenuPanel))) buildMenuPlane();
    Node* panel = getChildByTag(tagOf(Tag::MenuPanel));
    screen::openPanel(this, panel, zOf(Z::MenuCover), [this] { closeMenuPlane(nullptr); });
    placePositionMark(panel);
}

void FrameShell::buildMenuPlane() {
    const float W = visibleSize.width;
    std::vector<screen::PanelEntry> entries;
    for (const MenuEntry& entry : variant.menuEntries) {
        // The lambda keeps its own copy of the member pointer; calling through it still dispatches
        // virtually, so an entry for retry reaches the derived frame's override. An xShare of 0.5
        // on a width of 640 puts the entry at x 320.
        auto handler = entry.handler;
        entries.push_back({entry.text, entry.color, Vec2(entry.xShare * W, entry.y),
                           [this, handler](Ref* s) { (this->*handler)(s); }});
    }
    Node* panel = screen::addBottomPanel(this, zOf(Z::MenuPanel), tagOf(Tag::MenuPanel), W,
                                         variant.menuBandHeight, variant.menuFontSize, entries);
    addNumberButtons(panel);
}

void FrameShell::closeMenuPlane(Ref*) {
    screen::closePanel(this, tagOf(Tag::MenuPanel));
}

void FrameShell::gotoBack(Ref*) {
    // A destination set with setBackTo wins over the variant's list; with neither set, nothing
    // happens.
    if (backTo)
        navigation::go(backTo());
    else if (variant.back)
        navigation::go(variant.back());
}

bool FrameShell::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key != stage::Key::Escape) return false;
    gotoBack(nullptr);
    return true;
}

void FrameShell::pauseTing() {
    auto* page = dynamic_cast<PageShell*>(getChildByTag(tagOf(Tag::Page)));
    // Does nothing while no page is shown, or when the page is not a PageShell or has no player.
    if (page && page->audioPlayer) page->audioPlayer->callback_pause(nullptr);
}
