// The records screen on the real app at 640 × 960: the chart after its one-second growth, the table
// rows, and the clear confirmation.
#include "test/RecordFrame.h"

#include "bank/ScoreCounters.h"
#include "scene/Sprite.h"
#include "shell/Tags.h"
#include "test/TestFrame.h"
#include "testmode/TestModeFixture.h"

using stage::automation::findAll;
using stage::automation::findText;

namespace {

// Opens the records screen with chosen counters and finds its parts by z order or exact text.
class RecordFrameTest : public TestModeFixture {
protected:
    // The counters are stored before the tap, so the screen is built with them in place. A failed
    // ASSERT ends only this helper; the calling test goes on.
    void open(std::initializer_list<std::pair<const char*, int>> counters) {
        launch(1);
        for (const auto& [key, value] : counters) driver.setting(key, value);
        tapText("成绩记录");
        ASSERT_NE(screenAs<RecordFrame>(), nullptr);
    }
    // The frame's sprites at `z`, in the order they were added.
    static std::vector<stage::Sprite*> spritesAt(int z) {
        std::vector<stage::Sprite*> out;
        for (stage::Node* n : screenAs<RecordFrame>()->getChildren())
            if (auto* s = dynamic_cast<stage::Sprite*>(n); s && s->getLocalZOrder() == z) out.push_back(s);
        return out;
    }
    // Compares the whole text, so "0" doesn't also count the "0 /" cells.
    static int countText(const std::string& text) {
        return static_cast<int>(findAll([&](stage::Node* n) {
                                    stage::NodeInfo info;
                                    n->describe(info);
                                    return info.text && *info.text == text;
                                }).size());
    }
};

// The axis is at 495 and the 100 % line at 795, so a full share is 300 high. Section A has 3 of 4
// and ends at 495 + 225 = 720; B has 6 of 5 and ends at 855, above the line; C has no answers and
// ends with no height.
TEST_F(RecordFrameTest, BarsGrowToTheirSharesOfTheChartInOneSecond) {
    open({{"RIGHT_A", 3}, {"DO_A", 4}, {"RIGHT_B", 6}, {"DO_B", 5}});
    std::vector<stage::Sprite*> bars = spritesAt(20);
    std::vector<stage::Sprite*> lines = spritesAt(11);
    ASSERT_EQ(bars.size(), 3u);
    ASSERT_EQ(lines.size(), 2u);
    const float foot = 495, full = lines[1]->worldBounds().maxY();
    EXPECT_FLOAT_EQ(full, 795);
    EXPECT_NEAR(bars[0]->worldBounds().maxY(), foot + 150, 5) << "every bar starts at half height";

    // The growth takes one second; the two further frames let the bars settle on their end values
    // before the close comparisons.
    driver.wait(1.0);
    driver.frames(2);
    const float xs[] = {210, 320, 430};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(bars[i]->worldBounds().minY(), foot);
        // The left edges are therefore at 160, 270 and 380.
        EXPECT_FLOAT_EQ(bars[i]->worldBounds().origin.x + 50, xs[i]);
    }
    EXPECT_NEAR(bars[0]->worldBounds().maxY(), foot + 0.75f * (full - foot), 0.01);
    EXPECT_GT(bars[1]->worldBounds().maxY(), full) << "six right of five answered stands above 100 %";
    EXPECT_NEAR(bars[2]->worldBounds().size.height, 0, 0.01);

    // The stored counters 3, 4, 5 and 6 all differ, so each text points to a single cell of the
    // table.
    EXPECT_NE(findText("6 /"), nullptr);
    EXPECT_NE(findText("5"), nullptr);
    EXPECT_NE(findText("3 /"), nullptr);
    EXPECT_NE(findText("4"), nullptr);
    EXPECT_FLOAT_EQ(findText("RECORD")->worldBounds().minY(), 355);
    const char* const rows[] = {"Section A", "Section B", "Section C"};
    const float ys[] = {255, 205, 155};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(findText(rows[i])->worldBounds().minY(), ys[i]) << rows[i];
    EXPECT_FLOAT_EQ(findText("3 /")->worldBounds().minY(), 255);
    EXPECT_FLOAT_EQ(findText("4")->worldBounds().minY(), 255);
    // The right count ends at about 426.67, two thirds of the 640 width, and the number answered
    // starts 10 further on, so the pair stays joined whatever its digits.
    EXPECT_NEAR(findText("3 /")->worldBounds().maxX(), 1280.0f / 3, 0.01);
    EXPECT_NEAR(findText("4")->worldBounds().minX(), 1280.0f / 3 + 10, 0.01);
    EXPECT_TRUE(driver.shot(shotPath("records")));
}

// Counters only a damaged store holds: the table shows them as stored, the bars stay between the
// axis and the top bar whatever the share.
TEST_F(RecordFrameTest, ABarStaysBetweenTheAxisAndTheTopBar) {
    struct Case {
        int right, done;
        float top;  // where the bar ends, 495 being its foot on the axis
    };
    // The edge at 860 leaves 365 above the axis, a little under 122 %. A share of 120 % ends at
    // 855 and just fits, while 700 % would reach 2595 and has to be cut. The largest int as a
    // counter also shows that scaling must not overflow.
    const float topBarEdge = 960 - 100;
    const Case cases[] = {
        {70, 10, topBarEdge},      // 700 %: up to the top bar, not through it
        {6, 5, 495 + 1.2f * 300},  // 120 %: above the 100 % line, as the share says
        {-3, 4, 495},              // a negative share: nothing below the axis
        {2147483647, 1, topBarEdge},
        {-2147483647, 1, 495},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " of " + std::to_string(c.done));
        open({{"RIGHT_A", c.right}, {"DO_A", c.done}});
        driver.wait(1.0);
        driver.frames(2);
        stage::Rect bar = spritesAt(20).at(0)->worldBounds();
        EXPECT_FLOAT_EQ(bar.minY(), 495);
        EXPECT_NEAR(bar.maxY(), c.top, 0.01);
        EXPECT_NE(findText(std::to_string(c.right) + " /"), nullptr);
        // Ends this app so that the next case can launch its own with other counters.
        session.reset();
    }
}

// Nothing answered means a divisor of zero for each share; the bars must still come out with
// height 0.
TEST_F(RecordFrameTest, AFreshInstallShowsZerosAndBarsShrinkToNothing) {
    open({});
    driver.wait(1.0);
    driver.frames(2);
    EXPECT_EQ(countText("0 /"), 3);
    EXPECT_EQ(countText("0"), 3);
    for (stage::Sprite* bar : spritesAt(20)) EXPECT_NEAR(bar->worldBounds().size.height, 0, 0.01);
}

TEST_F(RecordFrameTest, NoKeepsTheCountersAndYesZeroesAllSixAndRebuilds) {
    open({{"RIGHT_A", 1}, {"DO_A", 2}, {"RIGHT_B", 2}, {"DO_B", 3}, {"RIGHT_C", 3}, {"DO_C", 5}});
    RecordFrame* first = screenAs<RecordFrame>();
    tapText("Clear");
    stage::Node* panel = first->getChildByTag(tagOf(Tag::ConfirmPanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NE(findText("你确定要清除成绩记录吗？"), nullptr);
    EXPECT_TRUE(driver.shot(shotPath("records_clear")));

    tapText("Back");
    EXPECT_EQ(screenAs<RecordFrame>(), first) << "the cover keeps \"Back\" from reacting";
    tapText("NO");
    // "NO" hides the panel but removes the cover; the panel pointer stays valid and is compared
    // again at the second opening.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(first->getChildByTag(tagOf(Tag::Cover)), nullptr);
    ScoreCounters::Counts kept = ScoreCounters::read();
    EXPECT_EQ(kept.rightA, 1);
    EXPECT_EQ(kept.doC, 5);

    tapText("Clear");
    EXPECT_EQ(first->getChildByTag(tagOf(Tag::ConfirmPanel)), panel) << "the panel is built once";
    tapText("YES");
    ScoreCounters::Counts cleared = ScoreCounters::read();
    for (int v : {cleared.rightA, cleared.rightB, cleared.rightC, cleared.doA, cleared.doB, cleared.doC})
        EXPECT_EQ(v, 0);
    // YES builds the screen anew, so it is looked up again, and the pointers to the old frame and
    // its panel are not used from here on.
    RecordFrame* rebuilt = screenAs<RecordFrame>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(countText("0 /"), 3);
    EXPECT_EQ(rebuilt->getChildByTag(tagOf(Tag::ConfirmPanel)), nullptr);
}

TEST_F(RecordFrameTest, LeavingTheForegroundChangesNothingOnTheRecords) {
    open({{"RIGHT_A", 2}, {"DO_A", 2}});
    RecordFrame* frame = screenAs<RecordFrame>();
    // The child count would reveal a layer added on the way to the background or back.
    const size_t children = frame->getChildrenCount();
    driver.background();
    driver.foreground();
    driver.frames(1);
    EXPECT_EQ(screenAs<RecordFrame>(), frame);
    EXPECT_EQ(frame->getChildrenCount(), children);
    EXPECT_EQ(ScoreCounters::read().rightA, 2);
}

}  // namespace
