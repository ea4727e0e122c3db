// The practice set list: from the main page, item index → paper and section, headers inert, the
// selection log lines, scrolling to the last paper and back to the main page.
#include "practice/ListVek.h"

#include <filesystem>

#include "bank/GrownBank.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "practice/MainPage.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "practice/ModeC_frame.h"
#include "practice/PracticeFixture.h"
#include "render/Renderer.h"
#include "shell/Tags.h"
#include "ui/Text.h"

namespace {

using stage::Vec2;
using stage::automation::centreOf;
using stage::automation::findText;

class ListVekTest : public PracticeFixture {
protected:
    // The main page's first entry, as the user reaches the list.
    ListVek* openList() {
        tap(findText("真题练习"));
        driver.frames(1);
        return runningList();
    }
    // True when item i lies wholly inside the band between the bars.
    bool inBand(ListVek* list, long i) const {
        if (!list->getListView()->isItemMade(i)) return false;
        stage::Rect r = list->getListView()->getItem(i)->worldBounds();
        return r.minY() >= 100 && r.maxY() <= H() - 100;
    }
    // Drags the list up until item i shows, as a finger would.
    void scrollTo(ListVek* list, long i) {
        for (int tries = 0; tries < 20 && !inBand(list, i); ++tries) {
            driver.drag(Vec2(320, 250), Vec2(320, 700));
            driver.wait(1);
        }
        // A tap on a list still gliding would only stop it.
        for (int frames = 0; frames < 600 && list->getListView()->isScrolling(); ++frames) driver.frames(1);
        ASSERT_TRUE(inBand(list, i)) << "item " << i << " never scrolled into view";
    }
    // The first text of item i; a row far from the window is brought to its top first.
    static std::string itemText(ListVek* list, long i) {
        if (!list->getListView()->isItemMade(i)) list->getListView()->jumpToItem(i);
        auto* text = dynamic_cast<stage::ui::Text*>(
            stage::automation::findFirst([](stage::Node* n) { return dynamic_cast<stage::ui::Text*>(n); },
                                         list->getListView()->getItem(i)));
        return text ? text->getString() : std::string();
    }
};

TEST_F(ListVekTest, ListsEveryPaperAsAHeaderAndThreeSectionRows) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr) << "the first entry of the main page opens the list";
    ASSERT_EQ(list->getListView()->getItemCount(), 40);
    const TS* tests = TestSet::getTests();
    for (int p = 0; p < TestSet::getTestSetNum(); ++p) {
        EXPECT_EQ(itemText(list, 4 * p), tests[p].name + "听力真题");
        EXPECT_EQ(itemText(list, 4 * p + 1), "Section A");
        EXPECT_EQ(itemText(list, 4 * p + 2), "Section B");
        EXPECT_EQ(itemText(list, 4 * p + 3), "Section C");
    }
    stage::Rect band = list->getListView()->worldBounds();
    EXPECT_EQ(band.minY(), 100);
    EXPECT_EQ(band.maxY(), H() - 100);
    EXPECT_EQ(list->getListView()->getInnerContainerSize().height, 10 * 60 + 30 * 80);
}

struct RowCase {
    long index;
    int tag;
    int paper;
};

TEST_F(ListVekTest, ARowOpensItsSectionOfItsPaperAfterTheStartAndEndLines) {
    const RowCase cases[] = {{3, tagOf(Tag::SceneC), 201406},
                             {6, tagOf(Tag::SceneB), 201312},
                             {39, tagOf(Tag::SceneC), 200912},
                             {1, tagOf(Tag::SceneA), 201406}};
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.index);
        ListVek* list = openList();
        ASSERT_NE(list, nullptr);
        scrollTo(list, c.index);
        stage::LogCapture log;
        const Vec2 at = centreOf(list->getListView()->getItem(c.index));
        director()->handleTouch(stage::TouchPhase::Began, at);
        driver.frames(1);
        const std::string start = "select child start index = " + std::to_string(c.index);
        const std::string end = "select child end index = " + std::to_string(c.index);
        EXPECT_TRUE(log.contains(start));
        EXPECT_FALSE(log.contains(end));
        director()->handleTouch(stage::TouchPhase::Ended, at);
        driver.frames(1);
        EXPECT_LT(log.indexOf(start), log.indexOf(end));
        auto* frame = dynamic_cast<FrameShell*>(director()->getRunningChildByTag(c.tag));
        ASSERT_NE(frame, nullptr) << "the frame of the row's section runs under its tag";
        EXPECT_EQ(director()->getRunningScene()->getChildrenCount(), 1u);
        EXPECT_EQ(frame->getTestName(), TestSet::getTestNameById(c.paper).name);
        // Back to the main page for the next case, through the frame's way back and the list's.
        frame->gotoBack(nullptr);
        driver.frames(1);
        ASSERT_NE(runningList(), nullptr);
        tap(Vec2(60, 50));
        ASSERT_NE(findText("真题练习"), nullptr) << "the list's \"Back\" returns to the main page";
    }
}

TEST_F(ListVekTest, AHeaderTapLogsAndOpensNothing) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr);
    stage::LogCapture log;
    tap(list->getListView()->getItem(0));
    tap(list->getListView()->getItem(4));
    driver.frames(2);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("select child"), std::string::npos) << line;
    EXPECT_EQ(runningList(), list);
}

TEST_F(ListVekTest, ScrollingToTheEndsIsLogged) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr);
    stage::LogCapture log;
    scrollTo(list, 39);
    driver.drag(Vec2(320, 250), Vec2(320, 700));
    driver.wait(1);
    EXPECT_TRUE(log.contains("SCROLL_TO_BOTTOM"));
    for (int tries = 0; tries < 20 && !log.contains("SCROLL_TO_TOP"); ++tries) {
        driver.drag(Vec2(320, 700), Vec2(320, 250));
        driver.wait(1);
    }
    EXPECT_TRUE(log.contains("SCROLL_TO_TOP"));
    EXPECT_TRUE(inBand(list, 0));
}

// The fresh list stands at its top: pulling it down past the top is reaching the top.
TEST_F(ListVekTest, ABounceAtTheTopLogsTheTop) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr);
    stage::LogCapture log;
    driver.drag(Vec2(320, 700), Vec2(320, 400));
    driver.wait(2);
    EXPECT_EQ(log.count("SCROLL_TO_TOP"), 1);
    EXPECT_EQ(log.count("SCROLL_TO_BOTTOM"), 0);
    EXPECT_TRUE(inBand(list, 0)) << "the list springs back to its top";
}

// A tap on a row of the gliding list stops the list; the row opens only on the next tap.
TEST_F(ListVekTest, ATapOnTheGlidingListStopsItAndOpensNothing) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr);
    stage::ui::ListView* view = list->getListView();
    driver.drag(Vec2(320, 250), Vec2(320, 700), 4);
    driver.frames(2);
    ASSERT_TRUE(view->isScrolling());
    // The first section row below the middle of the band, where it is at this moment.
    long row = -1;
    for (long i = 1; i < 40 && row < 0; ++i)
        if (i % 4 != 0 && view->getItem(i)->worldBounds().maxY() <= 480) row = i;
    ASSERT_GT(row, 0);
    stage::LogCapture log;
    tap(view->getItem(row));
    driver.frames(2);
    EXPECT_EQ(runningList(), list) << "no frame opened";
    EXPECT_FALSE(view->isScrolling());
    EXPECT_EQ(log.count("select child start index = " + std::to_string(row)), 1);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.rfind("select child end", 0), std::string::npos) << line;
    tap(view->getItem(row));
    driver.frames(1);
    EXPECT_TRUE(log.contains("select child end index = " + std::to_string(row)));
    EXPECT_EQ(runningList(), nullptr) << "at rest the tap opens the row's section";
}

// A bank of 1,000 papers, grown once for the suite: the list has every paper, draws only the rows
// in view, and its last row opens the last paper.
class LargeListTest : public ListVekTest {
protected:
    static constexpr int kPapers = 1000;
    static std::string& grownDir() {
        static std::string dir = (std::filesystem::temp_directory_path() / "quorvel-list-1000").string();
        return dir;
    }
    static void SetUpTestSuite() { ASSERT_EQ(bankdb::grow(QUORVEL_ASSETS_DIR, grownDir(), kPapers), ""); }
    static void TearDownTestSuite() { std::filesystem::remove_all(grownDir()); }
    LargeListTest() { assetsDir = grownDir(); }
};

TEST_F(LargeListTest, EveryPaperIsListedAndTheLastRowOpensTheLastPaper) {
    ListVek* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(TestSet::getTestSetNum(), kPapers);
    ASSERT_EQ(list->getListView()->getItemCount(), 4L * kPapers);
    EXPECT_EQ(list->getListView()->getInnerContainerSize().height, kPapers * (60 + 3 * 80));
    const int lastId = bankdb::grownPaperId(kPapers - 11);
    auto expectPaperRows = [&](long p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(itemText(list, 4 * p), TestSet::getTests()[p].name + "听力真题");
        EXPECT_EQ(itemText(list, 4 * p + 3), "Section C");
    };
    auto madeRows = [&] {
        long made = 0;
        for (long i = 0; i < 4 * kPapers; ++i) made += list->getListView()->isItemMade(i);
        return made;
    };
    for (long p : {0L, 9L, 10L}) expectPaperRows(p);
    EXPECT_EQ(TestSet::getTests()[10].id, bankdb::grownPaperId(0));
    EXPECT_EQ(TestSet::getTests()[kPapers - 1].id, lastId);
    // Only the rows in and near the window (three window heights of rows at most) have widgets.
    EXPECT_FALSE(list->getListView()->isItemMade(4 * kPapers - 1));
    EXPECT_FALSE(list->getListView()->isItemMade(0)) << "the first rows were let go";
    EXPECT_LE(madeRows(), 3 * 760 / 60 + 2);

    list->getListView()->jumpToBottom();
    driver.frames(1);
    expectPaperRows(kPapers - 1);
    EXPECT_FALSE(list->getListView()->isItemMade(4 * kPapers / 2)) << "the middle was jumped over";
    EXPECT_LE(madeRows(), 3 * 760 / 60 + 2);
    // A finger's drag at the bottom still scrolls and bounces back; the last row then shows.
    driver.drag(Vec2(320, 250), Vec2(320, 700));
    driver.wait(1);
    ASSERT_TRUE(inBand(list, 4 * kPapers - 1));
    stage::LogCapture log;
    tap(list->getListView()->getItem(4 * kPapers - 1));
    driver.frames(1);
    EXPECT_TRUE(log.contains("select child end index = " + std::to_string(4 * kPapers - 1)));
    auto* frame = dynamic_cast<FrameShell*>(director()->getRunningChildByTag(tagOf(Tag::SceneC)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTestName(), TestSet::getTestNameById(lastId).name);
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::Page)), nullptr) << "the copied paper's passage shows";
}

// What a frame of the list costs does not grow with the papers: the same rows are drawn at the top
// of 40 items and of 4,000, and the touch owners are those of the rows in view.
TEST_F(LargeListTest, TheListDrawsAndOffersTouchesOnlyToTheRowsInView) {
    struct Count {
        int drawCalls;
        size_t touchOwners;
    };
    auto countAt = [&](const std::string& assets, bool bottom) {
        TearDown();
        assetsDir = assets;
        SetUp();
        ListVek* list = openList();
        if (bottom) list->getListView()->jumpToBottom();
        director()->setNeedsDraw();
        driver.frames(1);
        return Count{stage::Renderer::getInstance()->drawCalls(),
                     director()->touchOwnersTopmostFirst().size()};
    };
    for (bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "at the bottom" : "at the top");
        Count ten = countAt(QUORVEL_ASSETS_DIR, bottom);
        Count thousand = countAt(grownDir(), bottom);
        EXPECT_GT(ten.drawCalls, 0);
        EXPECT_EQ(thousand.drawCalls, ten.drawCalls);
        EXPECT_EQ(thousand.touchOwners, ten.touchOwners);
        EXPECT_LT(ten.touchOwners, 20u);
    }
}

}  // namespace
