// A list built the way the practice list is: 40 items, every fourth a 60-point header of an image
// and a text, the others 80-point rows holding a button. Selections are driven by touches.
#include "ui/ListView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Text.h"
#include "ui/UiFixture.h"

using stage::Size;
using stage::Vec2;
using stage::ui::Button;
using stage::ui::Layout;
using stage::ui::ListView;

namespace {
constexpr float kListTop = 860;  // the list spans y 100 … 860
}

class ListViewTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        list = ListView::create();
        list->setDirection(ListView::Direction::VERTICAL);
        list->setBounceEnabled(true);
        list->setContentSize(Size(640, 760));
        list->setPosition(0, 100);
        list->addEventListener([this](stage::Ref* sender, ListView::EventType type) {
            long index = static_cast<ListView*>(sender)->getCurSelectedIndex();
            bool start = type == ListView::EventType::ON_SELECTED_ITEM_START;
            selections.push_back((start ? "start " : "end ") + std::to_string(index));
        });
        list->addEventListener([this](stage::Ref*, ListView::ScrollView::EventType type) {
            if (type == ListView::ScrollView::EventType::SCROLL_TO_TOP) scrolls.push_back("top");
            if (type == ListView::ScrollView::EventType::SCROLL_TO_BOTTOM) scrolls.push_back("bottom");
        });
        scene->addChild(list, 1);
        for (int k = 0; k < 40; ++k) list->pushBackCustomItem(k % 4 == 0 ? header() : row(k));
    }

    static Layout* header() {
        Layout* item = Layout::create();
        item->setContentSize(Size(640, 60));
        auto* band = stage::ui::ImageView::create("p100.png");
        band->setScale(6.4f, 0.6f);
        band->setAnchorPoint(Vec2(0, 0));
        item->addChild(band, 0);
        auto* text = stage::ui::Text::create("2014年06月听力真题", "TimesNewRomanPS-BoldMT", 40);
        text->setAnchorPoint(Vec2(0, 0.5f));
        text->setPosition(50, 30);
        item->addChild(text, 1);
        return item;
    }
    Layout* row(int k) {
        Layout* item = Layout::create();
        item->setContentSize(Size(640, 80));
        Button* button = Button::create("p100.png", "", "");
        button->setScale(6.4f, 0.8f);
        button->setAnchorPoint(Vec2(0, 0));
        button->setTag(k);
        item->addChild(button, 0);
        buttons.push_back(button);
        return item;
    }
    // Where a tap lands on item k as the list now stands.
    Vec2 centreOfItem(long k) const { return stage::automation::centreOf(list->getItem(k)); }
    void settle() {
        for (int i = 0; i < 900 && list->isScrolling(); ++i) driver.frames(1);
    }

    ListView* list = nullptr;
    std::vector<Button*> buttons;
    std::vector<std::string> selections;
    std::vector<std::string> scrolls;
};

TEST_F(ListViewTest, ItemsStackFromTheTopOfTheList) {
    EXPECT_EQ(list->getItems().size(), 40u);
    EXPECT_EQ(list->getInnerContainerSize(), Size(640, 3000));
    EXPECT_FLOAT_EQ(list->getItem(0)->worldBounds().maxY(), kListTop);
    EXPECT_FLOAT_EQ(list->getItem(1)->worldBounds().maxY(), kListTop - 60);
    EXPECT_FLOAT_EQ(list->getItem(4)->worldBounds().maxY(), kListTop - 60 - 3 * 80);
    EXPECT_FLOAT_EQ(list->getItem(39)->worldBounds().minY(), kListTop - 3000);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

TEST_F(ListViewTest, ATapOnARowStartsAndEndsItsSelection) {
    driver.press(centreOfItem(3));
    EXPECT_EQ(selections, (std::vector<std::string>{"start 3"}));
    driver.release(centreOfItem(3));
    EXPECT_EQ(selections, (std::vector<std::string>{"start 3", "end 3"}));
    driver.tap(centreOfItem(6));
    EXPECT_EQ(selections.back(), "end 6");
}

TEST_F(ListViewTest, HeadersAreNotSelectable) {
    driver.tap(centreOfItem(0));
    driver.tap(centreOfItem(4));
    EXPECT_TRUE(selections.empty());
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

// Whether the list takes the drag over (it scrolls) or not (it cannot scroll, and the finger is
// released off the row), the selection only starts.
TEST_F(ListViewTest, ADragOffTheItemEndsNothing) {
    for (auto direction : {ListView::Direction::VERTICAL, ListView::Direction::NONE}) {
        SCOPED_TRACE(static_cast<int>(direction));
        list->setDirection(direction);
        list->jumpToTop();
        selections.clear();
        Vec2 at = centreOfItem(2);
        driver.drag(at, at + Vec2(0, 200), 10);
        settle();
        EXPECT_EQ(selections, (std::vector<std::string>{"start 2"}));
        EXPECT_EQ(list->getInnerContainerPosition().y == 760 - 3000, direction == ListView::Direction::NONE);
    }
}

TEST_F(ListViewTest, ADragScrollsTheListAndCancelsTheButtonUnderIt) {
    Button* button = buttons[1];  // item 2
    std::vector<std::string> events;
    record(button, events);
    float before = list->getInnerContainerPosition().y;
    Vec2 at = centreOfItem(2);
    list->setInertiaScrollEnabled(false);
    driver.drag(at, at + Vec2(0, 300), 6);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, before + 300);
    EXPECT_EQ(events, (std::vector<std::string>{"BEGAN", "MOVED", "CANCELED"}));
    EXPECT_EQ(selections, (std::vector<std::string>{"start 2"}));
    EXPECT_FALSE(button->isHighlighted());
    // The item went up with the content.
    EXPECT_FLOAT_EQ(centreOfItem(2).y, at.y + 300);
}

TEST_F(ListViewTest, ScrollingToEitherEndIsReported) {
    for (int i = 0; i < 6 && scrolls.empty(); ++i) driver.drag(Vec2(320, 150), Vec2(320, 800), 5);
    settle();
    EXPECT_EQ(scrolls, (std::vector<std::string>{"bottom"}));
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 0);
    for (int i = 0; i < 6 && scrolls.size() < 2; ++i) driver.drag(Vec2(320, 800), Vec2(320, 150), 5);
    settle();
    EXPECT_EQ(scrolls, (std::vector<std::string>{"bottom", "top"}));
    EXPECT_FLOAT_EQ(list->getItem(0)->worldBounds().maxY(), kListTop);
    // Every drag began on some row; the last row is selectable once it is in view.
    selections.clear();
    list->jumpToBottom();
    driver.tap(centreOfItem(39));
    EXPECT_EQ(selections, (std::vector<std::string>{"start 39", "end 39"}));
}

TEST_F(ListViewTest, RemovingAndInsertingItemsRelaysTheList) {
    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 39u);
    EXPECT_EQ(list->getInnerContainerSize().height, 2940);
    EXPECT_FLOAT_EQ(list->getItem(0)->worldBounds().maxY(), kListTop);
    Layout* first = header();
    list->insertCustomItem(first, 0);
    EXPECT_EQ(list->getIndex(first), 0);
    EXPECT_FLOAT_EQ(list->getItem(1)->worldBounds().maxY(), kListTop - 60);
    list->removeAllItems();
    EXPECT_EQ(list->getInnerContainerSize(), Size(640, 760));
    EXPECT_EQ(list->getItem(0), nullptr);
}

// A model's rows: the same items, indices, heights and selections as a list pushed whole, with
// widgets only for the rows in and near the window (a window height beyond each edge), made in
// order as they come near and let go once far; a row that comes back is made again.
TEST_F(ListViewTest, ModelRowsExistOnlyNearTheWindow) {
    constexpr long kCount = 400;
    std::vector<long> filled;
    list->setModel(
        kCount, [](long k) { return Size(640, k % 4 == 0 ? 60 : 80); },
        [&](long k, stage::ui::Widget* item) {
            filled.push_back(k);
            if (k % 4 != 0) {
                Button* button = Button::create("p100.png", "", "");
                button->setScale(6.4f, 0.8f);
                button->setAnchorPoint(Vec2(0, 0));
                item->addChild(button, 0);
            }
        });
    auto made = [&] {
        long n = 0;
        for (long i = 0; i < kCount; ++i) n += list->isItemMade(i);
        return n;
    };
    ASSERT_EQ(list->getItemCount(), kCount);
    EXPECT_EQ(list->getInnerContainerSize().height, kCount / 4 * (60 + 3 * 80));
    EXPECT_FLOAT_EQ(list->getItem(1)->worldBounds().maxY(), kListTop - 60);
    // The window and one window height below it: 1520 points of 300-point groups of four.
    const long nearTop = static_cast<long>(filled.size());
    EXPECT_GE(nearTop, 1520 / 300 * 4);
    EXPECT_LE(nearTop, 1520 / 300 * 4 + 8);
    for (long i = 0; i < nearTop; ++i) EXPECT_EQ(filled[size_t(i)], i);
    EXPECT_EQ(made(), nearTop);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), size_t(nearTop));
    EXPECT_FALSE(list->isItemMade(kCount - 1));

    list->jumpToBottom();
    driver.frames(1);
    EXPECT_TRUE(list->isItemMade(kCount - 1));
    EXPECT_FALSE(list->isItemMade(0)) << "the rows at the top were let go";
    EXPECT_FALSE(list->isItemMade(kCount / 2)) << "the middle was jumped over";
    EXPECT_LE(made(), nearTop + 4);
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), size_t(made()));
    // Bottom to top in window steps: the rows made never pile up, and each row is made once a pass.
    filled.clear();
    const float step = 760, top = 760 - list->getInnerContainerSize().height;
    for (float y = list->getInnerContainerPosition().y; y > top; y -= step) {
        list->setInnerContainerPosition(Vec2(0, std::max(y - step, top)));
        EXPECT_LE(made(), 3 * 760 / 60 + 2);
    }
    std::vector<long> sorted = filled;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "no row made twice a pass";
    EXPECT_TRUE(list->isItemMade(0)) << "back at the top, the first rows are made again";

    list->jumpToBottom();
    driver.frames(1);
    selections.clear();
    driver.tap(centreOfItem(kCount - 1));
    EXPECT_EQ(selections, (std::vector<std::string>{"start 399", "end 399"}));
    driver.tap(centreOfItem(kCount - 4));  // a header: nothing to press
    EXPECT_EQ(selections.size(), 2u);
}

// The scene dump lists every row of a model, made for the moment where it has no widget, exactly as
// the same rows pushed whole are listed; the dump leaves the list's widgets and the frame owed as
// they were.
TEST_F(ListViewTest, TheDumpListsEveryRowOfTheModel) {
    constexpr long kCount = 120;
    auto fill = [](long k, stage::ui::Widget* item) {
        auto* text = stage::ui::Text::create("row " + std::to_string(k), "Arial", 30);
        text->setAnchorPoint(Vec2(0, 0.5f));
        text->setPosition(20, k % 3 == 0 ? 30 : 40);
        item->addChild(text);
    };
    auto sizeOf = [](long k) { return Size(640, k % 3 == 0 ? 60 : 80); };
    list->setModel(kCount, sizeOf, fill);
    list->jumpToBottom();
    driver.frames(1);
    const size_t children = list->getInnerContainer()->getChildrenCount();
    ASSERT_LT(children, size_t(kCount / 2));
    driver.frames(1);
    const bool owed = director()->needsDraw();
    const std::string fromModel = driver.dump();
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), children);
    EXPECT_EQ(director()->needsDraw(), owed);
    EXPECT_NE(fromModel.find("\"text\": \"row 0\""), std::string::npos);
    EXPECT_NE(fromModel.find("\"text\": \"row 60\""), std::string::npos);

    list->removeAllItems();
    for (long k = 0; k < kCount; ++k) {
        Layout* item = Layout::create();
        item->setContentSize(sizeOf(k));
        fill(k, item);
        list->pushBackCustomItem(item);
    }
    list->jumpToBottom();
    driver.frames(1);
    EXPECT_EQ(driver.dump().substr(fromModel.find("\"scene\"")),
              fromModel.substr(fromModel.find("\"scene\"")));
}

// Heights that repeat give the same list as the same heights row by row: sizes, rows made and where
// each row stands, with a margin between rows and wherever the content stands; with no leading rows
// and with leading rows of heights of their own before the period.
TEST_F(ListViewTest, RepeatingHeightsLayOutAsTheSameHeightsRowByRow) {
    constexpr long kCount = 400;
    for (const std::vector<float>& lead : {std::vector<float>{}, {80}, {100, 40}}) {
        SCOPED_TRACE(lead.size());
        ListView* byRow = ListView::create();
        ListView* byPeriod = ListView::create();
        for (ListView* view : {byRow, byPeriod}) {
            view->setContentSize(Size(640, 760));
            view->setPosition(0, 100);
            scene->addChild(view, 2);
            view->setItemsMargin(5);
        }
        auto none = [](long, stage::ui::Widget*) {};
        const long n = static_cast<long>(lead.size());
        byRow->setModel(
            kCount,
            [&lead, n](long k) {
                return Size(640, k < n ? lead[size_t(k)] : (k - n) % 3 == 0 ? 60 : 80);
            },
            none);
        if (lead.empty())
            byPeriod->setModel(kCount, std::vector<float>{60, 80, 80}, none);
        else
            byPeriod->setModel(kCount, lead, std::vector<float>{60, 80, 80}, none);
        EXPECT_EQ(byPeriod->getItemCount(), kCount);
        EXPECT_EQ(byPeriod->getInnerContainerSize(), byRow->getInnerContainerSize());
        for (long i : {0L, 1L, 2L, 3L, 37L, 200L, 398L, 399L}) {
            SCOPED_TRACE(i);
            for (ListView* view : {byRow, byPeriod}) view->jumpToItem(i);
            ASSERT_TRUE(byPeriod->isItemMade(i));
            const stage::Rect a = byPeriod->getItem(i)->worldBounds(), b = byRow->getItem(i)->worldBounds();
            EXPECT_EQ(a.origin, b.origin);
            EXPECT_EQ(a.size, b.size);
            for (long k = 0; k < kCount; ++k) ASSERT_EQ(byPeriod->isItemMade(k), byRow->isItemMade(k)) << k;
        }
        for (ListView* view : {byRow, byPeriod}) view->removeFromParent();
    }
}

// Bringing a row into view moves the content as scrollToShow moves it for the same row pushed whole,
// whether or not the model's row has a widget yet (from the top: the least, down to the row's bottom).
TEST_F(ListViewTest, ScrollingAModelRowIntoViewMovesAsForItsNode) {
    constexpr long kCount = 120;
    auto sizeOf = [](long k) { return Size(640, k % 3 == 0 ? 60 : 80); };
    auto none = [](long, stage::ui::Widget*) {};
    for (long target : {2L, 60L, 119L}) {
        SCOPED_TRACE(target);
        list->removeAllItems();
        for (long k = 0; k < kCount; ++k) {
            Layout* item = Layout::create();
            item->setContentSize(sizeOf(k));
            list->pushBackCustomItem(item);
        }
        list->scrollToShow(list->getItem(target));
        const float pushedWhole = list->getInnerContainerPosition().y;
        list->setModel(kCount, sizeOf, none);
        EXPECT_EQ(list->isItemMade(target), target == 2);
        list->scrollToShowItem(target);
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, pushedWhole);
        ASSERT_TRUE(list->isItemMade(target));
        EXPECT_FLOAT_EQ(list->getItem(target)->worldBounds().minY(), target == 2 ? 860 - 60 - 80 - 80 : 100);
    }
}
