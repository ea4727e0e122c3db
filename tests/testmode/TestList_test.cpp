// The daily-test menu on the real app: its geometry at 640 × 960, which entry opens which test,
// a drag off an entry, and the way back.
#include "test/TestList.h"

#include "base/Log.h"
#include "practice/MainPage.h"
#include "test/TestFrame.h"
#include "testmode/TestModeFixture.h"
#include "ui/ListView.h"

using stage::automation::centreOf;
using stage::automation::findFirst;
using stage::automation::findText;

namespace {

// Each test starts on the daily-test list: the app launches with draw seed 3 and the main page's
// entry is tapped, so the expectations can begin at the list.
class TestListTest : public TestModeFixture {
protected:
    void SetUp() override {
        launch(3);
        tapText("每日一测");
    }
    // Gets the first node whose dynamic type is T or derives from it. findFirst hands back a plain
    // Node, hence the second cast, which also keeps a null result null.
    template <class T>
    static T* find() {
        return dynamic_cast<T*>(findFirst([](stage::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
    }
};

TEST_F(TestListTest, FourEntriesFillTheTopOfTheAreaBetweenTheBars) {
    auto* list = find<stage::ui::ListView>();
    ASSERT_NE(list, nullptr);
    stage::Rect area = list->worldBounds();
    EXPECT_FLOAT_EQ(area.minY(), 100);
    EXPECT_FLOAT_EQ(area.maxY(), 860);
    EXPECT_FLOAT_EQ(area.size.width, 640);
    ASSERT_EQ(list->getItemCount(), 4);
    const char* const labels[] = {"Section A", "Section B", "Section C", "来一题"};
    for (int i = 0; i < 4; ++i) {
        stage::Rect entry = list->getItem(i)->worldBounds();
        // World y grows upward, so entry i hangs from the area's top edge: for i = 2 its top is
        // 860 - 240 = 620, its bottom 500 and its label's centre 560. The fourth entry ends at
        // 380, leaving the rest of the area empty.
        EXPECT_FLOAT_EQ(entry.maxY(), 860 - 120 * i) << labels[i];
        EXPECT_FLOAT_EQ(entry.size.height, 120);
        stage::Node* text = findText(labels[i]);
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(centreOf(text).y, 860 - 120 * i - 60);
    }
    EXPECT_TRUE(driver.shot(shotPath("test_list")));
}

TEST_F(TestListTest, EntriesOpenTheirTestsAndBackReturnsToTheMainPage) {
    const struct {
        const char* entry;
        const char* title;
    } cases[] = {{"来一题", "Random Test"},
                 {"Section B", "Section B Test"},
                 {"Section A", "Section A Test"},
                 {"Section C", "Section C Test"}};
    for (const auto& c : cases) {
        // A new capture for each entry, so the count of 1 below covers this tap alone and not
        // lines from an earlier round.
        stage::LogCapture log;
        tapText(c.entry);
        TestFrame* frame = screenAs<TestFrame>();
        ASSERT_NE(frame, nullptr) << c.entry;
        EXPECT_EQ(frame->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(log.count("select child end index = " + std::to_string(frame->getTestType())), 1);
        tapText("Menu");
        tapText("Back");
        ASSERT_NE(find<TestList>(), nullptr);
    }
    tapText("Back");
    EXPECT_NE(find<MainPage>(), nullptr);
}

TEST_F(TestListTest, ADragOffAnEntryOnlyLogsItsStart) {
    stage::LogCapture log;
    stage::Vec2 start = centreOf(findText("Section B"));
    // Section B is entry 1, centred at y = 680, so the drag ends at 380, well below the entry's
    // bottom edge at 620.
    driver.drag(start, stage::Vec2(start.x, start.y - 300));
    driver.wait(1);
    EXPECT_EQ(log.count("select child start index = 1"), 1);
    // rfind with position 0 matches only at the start of the line, which makes it a prefix test.
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.rfind("select child end", 0), std::string::npos);
    EXPECT_NE(find<TestList>(), nullptr);
    EXPECT_EQ(screenAs<TestFrame>(), nullptr);
}

TEST_F(TestListTest, ScrollingOnlyLogsTheEnds) {
    auto* list = find<stage::ui::ListView>();
    stage::LogCapture log;
    // Below the entries the list is empty white: the drags pull the content past its ends.
    // The list is shorter than its window, so its two ends are one place: what tells them apart
    // is which way the content was pushed past it.
    driver.drag(stage::Vec2(320, 300), stage::Vec2(320, 600));
    driver.wait(2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"SCROLL_TO_BOTTOM"})) << "pushed past the bottom";
    driver.drag(stage::Vec2(320, 600), stage::Vec2(320, 300));
    driver.wait(2);
    EXPECT_EQ(log.count("SCROLL_TO_TOP"), 1) << "pulled past the top";
    // The capture spans both drags: a count still at 1 means the second drag logged no further
    // bottom event.
    EXPECT_EQ(log.count("SCROLL_TO_BOTTOM"), 1);
    EXPECT_EQ(log.lines().back(), "SCROLL_TO_TOP");
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("select child", 0), std::string::npos);
    EXPECT_EQ(find<stage::ui::ListView>(), list);
    EXPECT_FLOAT_EQ(list->getItem(0)->worldBounds().maxY(), 860) << "the content springs back";
}

}  // namespace
