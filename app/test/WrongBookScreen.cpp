/*
 * Lists the wrongly answered items with their miss counts and review dates, and starts a review of
 * those that are due. build() loads items and schedule_ before the list and the review bar, which
 * draw from them. Tapping a row notes the item in gOpened, which outlives the screen, and goes to
 * the item; the next book with rows uses that note to scroll back and then clears it. The review
 * button instead hands the due entries to ReviewWalk.
 */
#include "test/WrongBookScreen.h"

#include <algorithm>

#include "bank/CurrentPaper.h"
#include "bank/ReviewWalk.h"
#include "bank/SectionKind.h"
#include "bank/TestSet.h"
#include "base/Calendar.h"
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
    // -1 means that no item was opened; initList then neither searches nor scrolls.
    long row = -1;
    WrongItem item;
} gOpened;
}  // namespace

WrongBookScreen::WrongBookScreen() : ListScreen(kLayout) {}

// Kinds with an examSection take the paper's name from the current catalogue and show that letter;
// the others take it from TestSet and show the item's own section letter. The number is dropped
// only for a known kind that is not numbered.
std::string WrongBookScreen::rowText(const WrongItem& item) {
    const SectionKind* kind = sectionKinds::byLetter(item.section);
    // Today's format: "新题型模拟卷 01-A2", its section's letter in the paper.
    if (kind && kind->examSection) {
        // Stays empty when the catalogue does not hold the paper; the text then begins with the
        // dash.
        std::string name;
        for (const CurrentPaper::Entry& entry : CurrentPaper::catalogue())
            if (entry.id == item.paperId) name = entry.name;
        return name + "-" + std::string(1, kind->examSection) + std::to_string(item.number);
    }
    std::string text = TestSet::getTestNameById(item.paperId).name + "-" + std::string(1, item.section);
    if (!kind || kind->numbered) text += std::to_string(item.number);
    return text;
}

bool WrongBookScreen::build() {
    items = WrongBook::items();
    schedule_ = ReviewSchedule::entries(stage::calendar::today());
    initList();
    addReviewBar();
    return true;
}

// "今日复习 N" on the right of the title band (pale and still with nothing due); on the left, once
// a review has gone through, how it went.
void WrongBookScreen::addReviewBar() {
    const float W = visibleSize.width, top = visibleOrigin.y + visibleSize.height - 50;
    const int64_t today = stage::calendar::today();
    int due = 0;
    // The comparison adds 0 or 1, and overdue entries count too: on day 100, due days 98, 100 and
    // 101 give 2.
    for (const ReviewEntry& e : schedule_) due += e.dueDay <= today;
    reviewButton_ = ui::Button::create(screen::kSquare, "", "", ui::Widget::TextureResType::LOCAL);
    reviewButton_->setScale(1.7f, 0.6f);
    reviewButton_->setPosition(Vec2(visibleOrigin.x + W - 105, top));
    reviewButton_->setEnabled(due > 0);
    reviewButton_->setColor(due > 0 ? Color3B::WHITE : screen::kPaleOrange);
    reviewButton_->addClickEventListener([this](Ref*) { startReview(); });
    addChild(reviewButton_, 6);
    // The text is a child of the screen rather than of the button, so the button's uneven scale
    // does not distort it.
    addChild(screen::label("今日复习 " + std::to_string(due), screen::kSansFont, 28,
                           reviewButton_->getPosition(), screen::opaque(screen::kOrange)),
             7);
    ReviewWalk::Summary done = ReviewWalk::takeSummary();
    if (done.shown) {
        stage::Label* summary =
            screen::label("今日复习完成 " + std::to_string(done.right) + "/" + std::to_string(done.total),
                          screen::kSansFont, 26, Vec2(visibleOrigin.x + 20, top));
        summary->setAnchorPoint(Vec2(0, 0.5f));
        addChild(summary, 7);
    }
}

void WrongBookScreen::startReview() {
    // Read again at the tap, so a screen left open past midnight collects by the new day and not
    // by the one its count was made for.
    const int64_t today = stage::calendar::today();
    std::vector<ReviewEntry> due;
    for (const ReviewEntry& e : schedule_)
        if (e.dueDay <= today) due.push_back(e);
    if (due.empty()) return;
    ReviewWalk::start(due);
    navigation::go(navigation::reviewNext());
}

// Looks the item up by paper, section and number together. An item without a schedule entry gives
// null, and fillRow then leaves the text out. Red marks a review due today or earlier, grey a
// later one.
ui::Text* WrongBookScreen::dueText(const WrongItem& item) const {
    const int64_t today = stage::calendar::today();
    for (const ReviewEntry& e : schedule_) {
        if (e.paperId != item.paperId || e.section != item.section || e.number != item.number) continue;
        ui::Text* due = ui::Text::create(ReviewSchedule::dueLabel(e.dueDay, today), screen::kSansFont, 28);
        due->setColor(e.dueDay <= today ? screen::kRed : Color3B(128, 128, 128));
        due->setAnchorPoint(Vec2(1, 0.5f));
        // Ends 170 points from the right edge, which leaves room for the miss count that ends at
        // 40.
        due->setPosition(visibleSize.width - 170, kRowHeight / 2);
        return due;
    }
    return nullptr;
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
    // Rows are filled from `items` by index, so `items` must not change while the list is in use.
    list->setModel(
        static_cast<long>(items.size()), [W](long) { return Size(W, kRowHeight); },
        [this](long index, ui::Widget* row) { fillRow(items[static_cast<size_t>(index)], row); });
    // The fallback for an item that has left the book: its old row, held to the last one. If row 4
    // of five rows was taken out, rows 0 to 3 remain and 3 is shown. When the item is still in the
    // book, the loop replaces this with its present row.
    long opened = std::min(gOpened.row, static_cast<long>(items.size()) - 1);
    for (size_t i = 0; i < items.size() && gOpened.row >= 0; ++i) {
        const WrongItem& item = items[i];
        if (item.paperId == gOpened.item.paperId && item.section == gOpened.item.section &&
            item.number == gOpened.item.number)
            opened = static_cast<long>(i);
    }
    // Cleared once used, so a later visit that does not come back from an item starts at the top.
    gOpened = Opened();
    // Row 0 is in view without scrolling. For other rows the layout runs first, because scrolling
    // needs the rows' positions.
    if (opened > 0) {
        list->doLayout();
        list->scrollToShowItem(opened);
    }
}

void WrongBookScreen::fillRow(const WrongItem& item, ui::Widget* row) const {
    const float W = visibleSize.width;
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

    if (ui::Text* due = dueText(item)) row->addChild(due, 1);

    row->addChild(cornerImage(W / 100, 0.01f, screen::kOrange), 2);
}

void WrongBookScreen::openRow(long index) {
    // An item opened from the list stands on its own, so a review walk still under way is dropped
    // first.
    ReviewWalk::reset();
    const WrongItem& item = items[static_cast<size_t>(index)];
    // The item is copied because `items` goes with this screen. Both parts are needed: the item
    // finds its new row, and the index serves when the item is gone.
    gOpened = Opened{index, item};
    navigation::go(navigation::bookItem(item.paperId, item.section, item.number));
}
