// The Section A page on a live 640 × 960 stage: row layout, marking, freezing, reveal and counting.
#include "pages/ModeA_page.h"

#include "base/Log.h"
#include "pages/PageFixture.h"
#include "shell/Tags.h"

namespace {

// Answers count from 1 and rows from 0, so the default answer 2 is option B in row 1. The set and
// number make up the audio file name that the layout test expects.
ModeA_ques item(int answer = 2) {
    ModeA_ques q;
    q.options = {"In the library.", "At a bus stop.", "In a shop.", "At home."};
    q.answer = answer;
    q.transcript = "M: Is this seat taken?\nW: No, go ahead.\nQ: Where are the speakers?";
    q.analysis = "女士说……，故选B。";
    q.audioSet = 200912;
    q.audioNo = 1;
    return q;
}

class ModeAPageTest : public PageFixture {
protected:
    ModeA_page* open(ModeA_ques& q, bool isTest = false) { return show(ModeA_page::createPage(&q, isTest)); }
    // Finds the four nodes by their text, so rec must still hold the texts the page was built
    // with.
    std::vector<stage::Node*> revealBlock() const {
        return {label("听力原文"), label("解题分析"), label(rec.transcript), label(rec.analysis)};
    }
    // A member, so a test can change the record before open() builds the page from it.
    ModeA_ques rec = item();
};

TEST_F(ModeAPageTest, OneLineOptionsStackFromTheTopOfTheContent) {
    stage::LogCapture log;
    open(rec);
    // Heights in the content grow upwards, so rows are measured down from its top: C - 70, C -
    // 190, C - 310 and C - 430.
    float C = contentHeight();
    for (int i = 0; i < 4; ++i) {
        float row = C - 70 - 120 * i;
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(label(rec.options[i])->getPositionY(), row);
        EXPECT_FLOAT_EQ(label(rec.options[i])->getPositionX(), 640 / 2 + 50);
        EXPECT_FLOAT_EQ(label(std::string(1, char('A' + i)))->getPositionY(), row);
        EXPECT_FLOAT_EQ(button(i)->getPositionY(), row);
        EXPECT_FLOAT_EQ(marks()[i]->getPositionY(), row);
        EXPECT_FLOAT_EQ(marks()[i]->getPositionX(), 640 - 70);
    }
    // Fresh content shows its top: the first row sits 70 below the window's upper edge at 760.
    EXPECT_FLOAT_EQ(stage::automation::centreOf(button(0)).y, 760 - 70);
    // The window is 660 high with its top at 760, which leaves 200 of the stage above it and 100
    // below.
    EXPECT_FLOAT_EQ(scroll()->getContentSize().height, 960 - 300);
    EXPECT_TRUE(log.contains("100.000000"));
    EXPECT_TRUE(log.contains("400.000000"));
    // The player sits on top of the scroll window, not inside it.
    ASSERT_NE(page_->getChildByTag(tagOf(Tag::AudioPlayer)), nullptr);
    EXPECT_EQ(page_->getChildByTag(tagOf(Tag::AudioPlayer)), static_cast<ModeA_page*>(page_)->audioPlayer);
    EXPECT_EQ(page_->getChildByTag(tagOf(Tag::AudioPlayer))->getPosition(), stage::Vec2(0, 760));
    // Made of the set, the letter a and the number within the set.
    EXPECT_EQ(static_cast<ModeA_page*>(page_)->audioPlayer->getFileName(), "200912a1.mp3");
}

TEST_F(ModeAPageTest, AThreeLineOptionPushesOnlyTheRowsBelowIt) {
    rec.options[1] =
        "Because the woman has already bought the tickets for the concert on "
        "Friday evening.";
    open(rec);
    stage::Label* tall = label(rec.options[1]);
    ASSERT_EQ(tall->getLineCount(), 3);
    float h = tall->getContentSize().height;
    // At 100 or less the option would fit the ordinary row and the shifts below would not be put
    // to the test.
    ASSERT_GT(h, 100);
    float C = contentHeight();
    EXPECT_FLOAT_EQ(button(0)->getPositionY(), C - 70);
    // The row keeps its upper edge at C - 140 and grows downwards, so its centre lies half its
    // height below that. With h = 120 it is at C - 200; with h = 100 it would be the usual C -
    // 190.
    EXPECT_FLOAT_EQ(button(1)->getPositionY(), C - 140 - h / 2);
    // Rows further down move by the extra height alone: with h = 120, row C goes from C - 310 to C
    // - 330 and row D from C - 430 to C - 450.
    EXPECT_FLOAT_EQ(button(2)->getPositionY(), C - 190 - 120 - (h - 100));
    EXPECT_FLOAT_EQ(button(3)->getPositionY(), C - 430 - (h - 100));
    // The button is stretched to the height of its text, 100 being scale 1.
    EXPECT_FLOAT_EQ(button(1)->getScaleY(), h / 100);
    EXPECT_FLOAT_EQ(button(0)->getScaleY(), 1);
}

TEST_F(ModeAPageTest, ShortContentOnATallScreenFillsTheWindowAndStartsAtTheTop) {
    // The taller stage has to be started before open(), and the empty texts keep the content
    // shorter than its window.
    start(QUORVEL_ASSETS_DIR, 640, 1400);
    rec.transcript.clear();
    rec.analysis.clear();
    open(rec);
    // Content is never lower than the window, here 1100. Otherwise the first row would not start
    // at the top edge.
    EXPECT_FLOAT_EQ(contentHeight(), 1400 - 300);
    EXPECT_FLOAT_EQ(button(0)->getPositionY(), 1100 - 70);
    // The same row on the stage: the window's top is at 1200, so the centre is at 1130.
    EXPECT_FLOAT_EQ(stage::automation::centreOf(button(0)).y, 1400 - 200 - 70);
}

TEST_F(ModeAPageTest, MarksFollowThePickAndTheAnswer) {
    // Marks are named R or W with the row counted from 0, so answer 2 and pick 3 show R1 and W3.
    struct Case {
        int answer, pick;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {2, 1, {"R1"}},                        // right pick: its own right mark only
        {2, 3, {"R1", "W3"}},                  // wrong pick: its wrong mark and the right row's mark
        {4, 0, {"W0", "R3"}}, {0, 2, {"W2"}},  // no answer in A … D: no row can be right
        {7, 0, {"W0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " pick " << c.pick);
        // Each case needs a fresh stage, because one pick freezes the page.
        start(QUORVEL_ASSETS_DIR);
        rec = item(c.answer);
        open(rec);
        EXPECT_TRUE(visibleMarks().empty());
        for (stage::Node* n : revealBlock()) EXPECT_FALSE(n->isVisible());
        stage::LogCapture log;
        driver.tap(stage::automation::centreOf(button(c.pick)));
        EXPECT_EQ(visibleMarks(), c.shown);
        EXPECT_TRUE(log.contains(std::to_string(c.pick) + "  Touch Began"));
        EXPECT_TRUE(log.contains(std::to_string(c.pick) + "  Touch Ended"));
        for (stage::Node* n : revealBlock()) EXPECT_TRUE(n->isVisible());
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(button(i)->isEnabled());
        // The selector: a 10-point accent border around the picked row.
        auto selectors = contentOf<stage::Sprite>([](stage::Sprite* s) {
            // This also matches the two bars of the reveal block, which are visible once the row
            // is picked; hence three sprites below, with the selector expected first.
            return s->isVisible() && s->getLocalZOrder() == 2 && s->getFile() == "p100.png";
        });
        ASSERT_EQ(selectors.size(), 3u);  // the selector, then the two reveal bars
        EXPECT_FLOAT_EQ(selectors[0]->getPositionY(), button(c.pick)->getPositionY());
        EXPECT_FLOAT_EQ(selectors[0]->getScaleX(), (640 - 80) / 100.f);
        // 1.2 times 100 is 120: the row's 100 and 10 more above and below.
        EXPECT_FLOAT_EQ(selectors[0]->getScaleY(), 1.2f);
    }
}

TEST_F(ModeAPageTest, ASecondTapChangesNothing) {
    // A test page, so a second answer would show in the counters as well as in the marks.
    open(rec, true);
    driver.tap(stage::automation::centreOf(button(0)));
    // Row 1 is the right answer; if the page were not frozen, this tap could raise RIGHT_A.
    driver.tap(stage::automation::centreOf(button(1)));
    EXPECT_EQ(visibleMarks(), (std::vector<std::string>{"W0", "R1"}));
    EXPECT_EQ(counts().doA, 1);
    EXPECT_EQ(counts().rightA, 0);
}

TEST_F(ModeAPageTest, OnlyTestPagesCount) {
    for (bool isTest : {false, true}) {
        for (int pick : {1, 2}) {
            ModeA_ques q = item(2);
            show(ModeA_page::createPage(&q, isTest));
            // The counters run on through all four rounds, so each pick is judged by the
            // difference it makes.
            ScoreCounters::Counts before = counts();
            driver.tap(stage::automation::centreOf(button(pick)));
            ScoreCounters::Counts after = counts();
            SCOPED_TRACE(testing::Message() << "test " << isTest << " pick " << pick);
            EXPECT_EQ(after.doA - before.doA, isTest ? 1 : 0);
            EXPECT_EQ(after.rightA - before.rightA, isTest && pick == 1 ? 1 : 0);
            EXPECT_EQ(after.doB + after.doC + after.rightB + after.rightC, 0);
            // The old page is taken away and a frame run before the next round shows its own.
            page_->removeFromParent();
            driver.frames(1);
        }
    }
}

TEST_F(ModeAPageTest, RevealBlockLiesUnderTheRows) {
    open(rec);
    float C = contentHeight();
    // The four rows take 10 + 4 × 120 = 490 from the top, and the first heading is 40 below them.
    float y = C - 490 - 40;
    EXPECT_FLOAT_EQ(label("听力原文")->getPositionY(), y);
    EXPECT_FLOAT_EQ(label("听力原文")->getPositionX(), 150);
    float ht = label(rec.transcript)->getContentSize().height;
    // Labels are placed by their centre, so half the text height is added to the gap of 55. With
    // ht = 100 the text is at y - 105 and the next heading at y - 210.
    EXPECT_FLOAT_EQ(label(rec.transcript)->getPositionY(), y - 55 - ht / 2);
    EXPECT_FLOAT_EQ(label("解题分析")->getPositionY(), y - 55 - ht - 55);
    EXPECT_EQ(label(rec.transcript)->getTextColor().b, 255);
    // The transcript has two line breaks, and none of its lines is long enough to wrap.
    EXPECT_EQ(label(rec.transcript)->getLineCount(), 3);
    EXPECT_EQ(label("听力原文")->getFontName(), "Arial");
    EXPECT_FLOAT_EQ(label("听力原文")->getFontSize(), 30);
    EXPECT_EQ(label(rec.transcript)->getLocalZOrder(), 5);
    EXPECT_EQ(label(rec.analysis)->getLocalZOrder(), 0);
}

TEST_F(ModeAPageTest, ADragThatStartsOnARowScrollsAndAnswersNothing) {
    open(rec, true);
    // Without spare height the content could not follow the finger and the test would prove
    // nothing.
    ASSERT_GT(contentHeight(), scroll()->getContentSize().height);  // there is room to scroll
    stage::LogCapture log;
    stage::Vec2 from = stage::automation::centreOf(button(1));
    driver.drag(from, from + stage::Vec2(0, 80));
    EXPECT_TRUE(log.contains("1  Touch Began"));
    // The scroll takes over the touch, so the row gets a cancel in place of an end and no answer
    // is given.
    EXPECT_TRUE(log.contains("1  Touch Cancelled"));
    EXPECT_FALSE(log.contains("1  Touch Ended"));
    EXPECT_GT(stage::automation::centreOf(button(1)).y, from.y);
    EXPECT_TRUE(visibleMarks().empty());
    EXPECT_TRUE(button(1)->isEnabled());
    EXPECT_FALSE(label("听力原文")->isVisible());
    EXPECT_EQ(counts().doA, 0);
}

TEST_F(ModeAPageTest, TheDumpShowsRowsMarksAndCountersWhereTheUserSeesThem) {
    open(rec, true);
    // World rects: the 538-wide white buttons 70, 190, 310 and 430 below the window's top at 760.
    std::vector<std::string> rows = dumpLines("\"type\": \"Button\"");
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE(rows[i].find("\"rect\": [51, " + std::to_string(640 - 120 * int(i)) + ", 538, 100]"),
                  std::string::npos)
            << rows[i];
    // 450 is 310 below the window's top, the centre of row C. The answer is B, so the try is
    // counted but not as right.
    driver.tap(stage::Vec2(320, 450));
    std::string dump = driver.dump();
    EXPECT_NE(dump.find("\"type\": \"ModeA_page\", \"tag\": 104, \"z\": 1"), std::string::npos);
    EXPECT_EQ(dumpLines("\"type\": \"ModeA_page\"", "\"isTest\": true").size(), 1u);
    EXPECT_NE(dump.find("\"DO_A\": 1"), std::string::npos);
    EXPECT_EQ(dump.find("\"RIGHT_A\": 1"), std::string::npos);
    std::vector<std::string> shown = dumpLines("\"visible\": true", "mark_");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("mark_right.png"), std::string::npos);  // row B
    EXPECT_NE(shown[1].find("mark_wrong.png"), std::string::npos);  // row C, the pick
}

}  // namespace
