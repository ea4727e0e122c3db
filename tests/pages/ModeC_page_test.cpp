// The Section C page on a live 640 × 960 stage: blank layout, typing, return-key trimming, exact
// comparison at "提交", the revealed answers and counting.
#include "pages/ModeC_page.h"

#include "base/Log.h"
#include "pages/PageFixture.h"
#include "ui/EditBox.h"

namespace {

using stage::ui::EditBox;

// Blanks 4 and 5 carry a second accepted spelling, while "#" in the other three stands for no
// alternative. All five texts fit on one line, which the layout tests rely on for their fixed
// 100-point text height.
ModeC_ques passage() {
    ModeC_ques q;
    q.audioSet = 201406;
    q.blankTexts = {"Trees cool the _____ in summer.", "They also _____ noise.", "Planting began in _____.",
                    "Each tree costs about _____ dollars.", "Volunteers water them every _____."};
    q.answers = {"streets", "reduce", "1998", "forty", "weekend"};
    q.altAnswers = {"#", "#", "#", "40", "Weekend"};
    q.transcript = "Trees cool the streets in summer. They also reduce noise.";
    q.analysis = "第1空……";
    return q;
}

class ModeCPageTest : public PageFixture {
protected:
    // The page is built from a pointer to rec, so a test that wants a different passage changes
    // rec before calling this.
    ModeC_page* open(bool isTest = false) { return show(ModeC_page::createPage(&rec, isTest)); }
    std::vector<EditBox*> boxes() const { return contentOf<EditBox>(); }
    // Submission hides this button without removing it from the content, so the lookup still finds
    // it afterwards and its visibility can be checked.
    stage::ui::Button* submit() const { return contentOf<stage::ui::Button>().at(0); }
    // Focus comes from the tap, which first scrolls the box into view. Empty text therefore only
    // focuses the box, and the return key is sent only on request because it alters the text.
    void typeInto(size_t blank, const std::string& text, bool pressReturn = false) {
        tapContent(boxes().at(blank));
        driver.type(text);
        if (pressReturn) driver.key("return");
    }
    void submitNow() { tapContent(submit()); }
    // As a fixture member the record outlives the page: TearDown drops the stage before members
    // are destroyed.
    ModeC_ques rec = passage();
};

TEST_F(ModeCPageTest, BlanksStackUnderTheirHeadersWithTwoMarkPlaces) {
    open();
    float C = contentHeight();
    // y walks down from the top of the content, since stage coordinates grow upwards. One blank
    // uses 40 + 90 + 100 + 90 + 50 = 370 points, so the first box sits at C - 230 and the second
    // header at C - 410.
    float y = C;
    std::vector<EditBox*> all = boxes();
    std::vector<stage::Sprite*> m = marks();
    ASSERT_EQ(all.size(), 5u);
    ASSERT_EQ(m.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        y -= 40;
        EXPECT_FLOAT_EQ(label("No." + std::to_string(i + 1))->getPositionY(), y);
        y -= 40 + 50;  // one-line texts keep the 100-point minimum
        EXPECT_FLOAT_EQ(label(rec.blankTexts[i])->getPositionY(), y);
        y -= 10 + 50 + 40;
        EXPECT_FLOAT_EQ(all[i]->getPositionY(), y);
        EXPECT_FLOAT_EQ(all[i]->getPositionX(), 320);
        // Tags count from zero while headers and placeholders count from one: the box tagged 0
        // asks for the answer to NO.1.
        EXPECT_EQ(all[i]->getTag(), int(i));
        EXPECT_EQ(all[i]->getPlaceHolder(), "请在这里输入NO." + std::to_string(i + 1) + "的答案");
        // Each blank adds its right mark and then its wrong mark at the same height.
        // visibleMarks(2) depends on this order, dividing the mark's index by two to get the
        // blank.
        EXPECT_EQ(m[2 * i]->getFile(), "mark_right.png");
        EXPECT_EQ(m[2 * i]->getPosition(), stage::Vec2(640 - 200, y));
        EXPECT_EQ(m[2 * i + 1]->getFile(), "mark_wrong.png");
        EXPECT_EQ(m[2 * i + 1]->getPosition(), stage::Vec2(640 - 100, y));
        y -= 40 + 50;
        y -= 50;
    }
    EXPECT_FLOAT_EQ(submit()->getPositionY(), y - 40);
    // Both accepted spellings are joined by a slash in one label, which exists from the start and
    // stays hidden until submission.
    EXPECT_EQ(label("forty/40")->isVisible(), false);
    EXPECT_NE(label("streets"), nullptr);  // "#": the accepted answer alone
    EXPECT_EQ(static_cast<ModeC_page*>(page_)->audioPlayer->getFileName(), "201406C.mp3");
}

TEST_F(ModeCPageTest, RevealBlockFollowsTheSubmitButton) {
    open();
    float C = contentHeight();
    // Both heights are measured from the labels because they depend on font and wrapping; the
    // expected total is then built around them.
    float ht = label(rec.transcript)->getContentSize().height;
    float ha = label(rec.analysis)->getContentSize().height;
    // Five one-line blanks: 100 + 100 each, 170 each around them, 300 for the rest.
    EXPECT_FLOAT_EQ(C, 5 * 200 + 20 + ht + ha + 170 * 5 + 280);
    // The button's centre is at C - 5 * 370 - 40 = C - 1890 and the transcript bar 80 below it, at
    // C - 1970. The block needs 150 + ht + ha under that, which leaves 30 points at the bottom of
    // the content.
    float y = submit()->getPositionY();
    expectRevealAt(y - 80, rec.transcript, rec.analysis);
    EXPECT_FLOAT_EQ(label("提交")->getPositionX(), 320);
    EXPECT_FLOAT_EQ(label("提交")->getPositionY(), y);
    // The caption stays after submission; only the button goes.
    submitNow();
    EXPECT_TRUE(label("提交")->isVisible());
    EXPECT_FALSE(submit()->isVisible());
}

TEST_F(ModeCPageTest, ComparisonIsExactAndTrimmingHappensOnlyOnReturn) {
    struct Case {
        std::string typed;
        // Decides whether kept is checked at all; rows without the return key leave it empty and
        // unused.
        bool pressReturn;
        size_t blank;
        bool right;
        std::string kept;  // the box's text after the return key
    };
    const Case cases[] = {
        {"streets", false, 0, true, ""},
        {"Streets", false, 0, false, ""},  // case-sensitive
        {" reduce ", false, 1, false, ""},
        {" reduce ", true, 1, true, "reduce"},      // trimmed by the return key only
        {"\treduce ", true, 1, false, "\treduce"},  // only spaces are trimmed
        {"  ", true, 1, false, ""},
        {"#", false, 2, false, ""},  // "#" is no alternative
        {"1998", true, 2, true, "1998"},
        {"40", false, 3, true, ""},  // either spelling
        {"forty", false, 3, true, ""},
        {"Weekend", false, 4, true, ""},
        {"weekend ", false, 4, false, ""},
        {"", false, 0, false, ""},  // an empty box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "' return " << c.pressReturn);
        // Submission disables the boxes and hides the button, so every row needs a new stage and
        // page.
        start(QUORVEL_ASSETS_DIR);
        open();
        stage::LogCapture log;
        if (!c.typed.empty()) typeInto(c.blank, c.typed, c.pressReturn);
        if (c.pressReturn) {
            // The log holds the text as typed, before trimming: " reduce " in blank 1 gives
            // "return 1  reduce " with two spaces in the middle.
            EXPECT_TRUE(log.contains("return " + std::to_string(c.blank) + " " + c.typed));
            EXPECT_EQ(boxes()[c.blank]->getText(), c.kept);
        }
        submitNow();
        std::vector<std::string> shown = visibleMarks(2);
        ASSERT_EQ(shown.size(), 5u);  // exactly one mark per blank
        EXPECT_EQ(shown[c.blank], (c.right ? "R" : "W") + std::to_string(c.blank));
        // Submission logs the box's text against both stored answers, including the "#"
        // placeholder. The trimmed " reduce " gives "reduce--reduce/#".
        EXPECT_TRUE(log.contains(boxes()[c.blank]->getText() + "--" + rec.answers[c.blank] + "/" +
                                 rec.altAnswers[c.blank]));
    }
}

TEST_F(ModeCPageTest, SubmittingRevealsAnswersAndFreezesThePage) {
    open();
    stage::LogCapture log;
    // A wrong answer on purpose: the reveal must not depend on getting anything right, and the
    // other four boxes stay empty.
    typeInto(0, "street");
    EXPECT_TRUE(log.contains("begin"));
    EXPECT_TRUE(log.contains("change"));
    submitNow();
    EXPECT_FALSE(submit()->isVisible());
    for (const char* answer : {"streets", "reduce", "1998", "forty/40", "weekend/Weekend"})
        EXPECT_TRUE(label(answer)->isVisible()) << answer;
    EXPECT_TRUE(label("听力原文")->isVisible());
    EXPECT_TRUE(label(rec.analysis)->isVisible());
    for (EditBox* box : boxes()) EXPECT_FALSE(box->isEnabled());
    // A disabled box must not take focus from the tap, so the typed text has to leave it empty.
    tapContent(boxes()[1]);
    driver.type("late");
    EXPECT_EQ(boxes()[1]->getText(), "");
}

TEST_F(ModeCPageTest, TheBoxRefusesTheFiftyFirstCharacter) {
    open();
    typeInto(0, std::string(50, 'x'));
    // No second tap is needed because the box still has focus. The extra character is dropped and
    // the first fifty stay as they were.
    driver.type("y");
    EXPECT_EQ(boxes()[0]->getText(), std::string(50, 'x'));
}

TEST_F(ModeCPageTest, ATestPassageCountsEveryBlankAtSubmission) {
    open(true);
    typeInto(0, "streets");
    typeInto(1, "reduce");
    typeInto(3, "40");
    typeInto(4, "weekends");
    // Typing alone counts nothing. Submission then adds all five blanks, including the third,
    // which was never filled; "streets", "reduce" and the alternative "40" are right, "weekends"
    // is not.
    EXPECT_EQ(counts().doC, 0);
    submitNow();
    EXPECT_EQ(counts().doC, 5);
    EXPECT_EQ(counts().rightC, 3);
}

TEST_F(ModeCPageTest, PracticeNeverCounts) {
    open(false);
    // A correct answer is used so that a practice page that counted by mistake would show up in
    // both the done and the right totals.
    typeInto(0, "streets");
    submitNow();
    ScoreCounters::Counts c = counts();
    EXPECT_EQ(c.doA + c.doB + c.doC + c.rightA + c.rightB + c.rightC, 0);
}

TEST_F(ModeCPageTest, ShortAnswerListsNeverMatchTheMissingBlanks) {
    // The lists are cut before the page is built, leaving five blanks with three answers and two
    // alternatives.
    rec.answers.resize(3);
    rec.altAnswers.resize(2);
    stage::LogCapture log;
    open(true);
    typeInto(2, "1998");
    // Only focuses the last box. Its empty text must still be marked wrong, not taken as equal to
    // an answer that is absent.
    typeInto(4, "");
    submitNow();
    // Blank 3 keeps its answer but has no alternative; blanks 4 and 5 have neither.
    EXPECT_EQ(visibleMarks(2), (std::vector<std::string>{"W0", "W1", "R2", "W3", "W4"}));
    EXPECT_TRUE(label("1998")->isVisible());
    // Blanks without an answer still count as done, so a short list does not lower the total.
    EXPECT_EQ(counts().doC, 5);
    EXPECT_EQ(counts().rightC, 1);
}

}  // namespace
