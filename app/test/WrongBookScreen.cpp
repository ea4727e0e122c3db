#include "test/WrongBookScreen.h"

#include <algorithm>

#include "bank/SectionKind.h"
#include "bank/TestSet.h"
#include "shell/Navigation.h"
#include "shell/ScreenParts.h"
#include "ui/Layout.h"
#include "ui/Text.h"

using namespace stage;

namespace {
constexpr float kRowHeight = 100;
const ScreenShell::Layout kLayout = {.title = "错题本", .back = &navigation::records};
// The item opened and its row then: the book built next (the item's Back) shows that item's row in
// view wherever it now stands (a wrong answer moved it to the top), or the row that took its place
// when a right answer took it out.
struct Opened {
    long row = -1;
    WrongItem item;
} gOpened;
}  // namespace

WrongBookScreen::WrongBookScreen() : ListScreen(kLayout) {}

std::string WrongBookScreen::rowText(const WrongItem& item) {
    std::string text = TestSet::getTestNameById(item.paperId).name + "-" + std::string(1, item.section);
    const SectionKind* kind = sectionKinds::byLetter(item.section);
    if (!kind || kind->numbered) text += std::to_string(item.number);
    return text;
}

bool WrongBookScreen::build() {
    items = WrongBook::items();
    initList();
    return true;
}

void WrongBookScreen::initList() {
    const float W = visibleSize.width, H = visibleSize.height;
    if (items.empty()) {
        addChild(screen::label("还没有错题", screen::kSansFont, 36,
                               Vec2(visibleOrigin.x + W / 2, visibleOrigin.y + H / 2), screen::kQuietGrey),
                 2);
        return;
    }
    addList();
    for (const WrongItem& item : items) list->pushBackCustomItem(makeRow(item));
    long opened = std::min(gOpened.row, static_cast<long>(items.size()) - 1);
    for (size_t i = 0; i < items.size() && gOpened.row >= 0; ++i) {
        const WrongItem& item = items[i];
        if (item.paperId == gOpened.item.paperId && item.section == gOpened.item.section &&
            item.number == gOpened.item.number)
            opened = static_cast<long>(i);
    }
    gOpened = Opened();
    if (opened > 0) {
        list->doLayout();
        list->scrollToShow(list->getItem(opened));
    }
}

ui::Widget* WrongBookScreen::makeRow(const WrongItem& item) const {
    const float W = visibleSize.width;
    ui::Layout* row = ui::Layout::create();
    row->setContentSize(Size(W, kRowHeight));
    row->addChild(rowButton(W, kRowHeight), 0);

    ui::Text* name = ui::Text::create(rowText(item), screen::kBoldFont, 36);
    name->setColor(Color3B::BLACK);
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setPosition(40, kRowHeight / 2);
    row->addChild(name, 1);

    ui::Text* times =
        ui::Text::create("错 " + std::to_string(item.timesWrong) + " 次", screen::kSansFont, 30);
    times->setColor(screen::kOrange);
    times->setAnchorPoint(Vec2(1, 0.5f));
    times->setPosition(W - 40, kRowHeight / 2);
    row->addChild(times, 1);

    row->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 2);
    return row;
}

void WrongBookScreen::openRow(long index) {
    const WrongItem& item = items[static_cast<size_t>(index)];
    gOpened = Opened{index, item};
    navigation::go(navigation::bookItem(item.paperId, item.section, item.number));
}
