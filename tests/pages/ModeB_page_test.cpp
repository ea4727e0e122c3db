// The Section B page on a live 640 × 960 stage: question layout, changing picks, marking everything
// at the last pick, and counting.
#include "pages/ModeB_page.h"

#include "base/Log.h"
#include "pages/PageFixture.h"

namespace {

// Answers count from 1 and repeat after four questions. The option texts carry question number and
// letter, so every label can be found by its own text.
ModeB_ques conversation(size_t questions = 3) {
    ModeB_ques q;
    q.setid = 1;
    q.audioSet = 201312;
    q.audioNo = 1;
    for (size_t i = 0; i < questions; ++i) {
        std::string n = std::to_string(i + 1);
        q.options.push_back(
            {"Option " + n + "A.", "Option " + n + "B.", "Option " + n + "C.", "Option " + n + "D."});
        q.answers.push_back(int(i % 4) + 1);  // A, B, C
    }
    q.transcript = "W: Hello.\nM: Hi.\nQ1: What?";
    q.analysis = "第1题……\n第2题……";
    return q;
}

class ModeBPageTest : public PageFixture {
protected:
    ModeB_page* open(bool isTest = false) { return show(ModeB_page::createPage(&rec, isTest)); }
    // Buttons are numbered through the whole page, four to a question: question 2, option 2 is
    // button 10.
    void pick(int question, int option) { tapContent(button(4 * question + option)); }
    std::vector<stage::Sprite*> selectors() const {
        return contentOf<stage::Sprite>([](stage::Sprite* s) {
            // The scale test leaves out the other sprites that use the same picture, stretched to
            // 2. Hidden selectors are included, so the list has one per question.
            return s->getLocalZOrder() == 1 && s->getFile() == "p100.png" && s->getScaleX() != 2;
        });
    }
    ModeB_ques rec = conversation();
};

TEST_F(ModeBPageTest, HeadersAndRowsOfOneLineOptions) {
    open();
    // Each question takes 80 for its heading and 4 × 100 for its rows, so the headings are 480
    // apart: C - 40, C - 520 and C - 1000.
    float C = contentHeight();
    std::vector<stage::Label*> headers = {label("No.1"), label("No.2"), label("No.3")};
    EXPECT_FLOAT_EQ(headers[0]->getPositionY(), C - 40);
    EXPECT_FLOAT_EQ(headers[0]->getPositionX(), 150);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(button(k)->getPositionY(), C - 130 - 100 * k) << k;
        EXPECT_FLOAT_EQ(label(rec.options[0][k])->getPositionY(), C - 130 - 100 * k) << k;
        EXPECT_FLOAT_EQ(marks()[k]->getPositionY(), C - 130 - 100 * k) << k;
    }
    EXPECT_FLOAT_EQ(headers[1]->getPositionY(), C - 520);
    EXPECT_FLOAT_EQ(button(4)->getPositionY(), C - 610);
    EXPECT_FLOAT_EQ(headers[2]->getPositionY(), C - 1000);
    EXPECT_EQ(button(11)->getTag(), 11);
    EXPECT_EQ(static_cast<ModeB_page*>(page_)->audioPlayer->getFileName(), "201312B1.mp3");
    // Rows 80 high, 12 of them; the reveal texts and 160 per question + 200 make the rest.
    float ht = label(rec.transcript)->getContentSize().height;
    float ha = label(rec.analysis)->getContentSize().height;
    // For three questions this comes to 960 + 20 + 480 + 200 = 1660 plus the heights of the two
    // texts.
    EXPECT_FLOAT_EQ(C, 12 * 80 + 20 + ht + ha + 160 * 3 + 200);
}

TEST_F(ModeBPageTest, RevealBlockFollowsTheLastQuestion) {
    open();
    // Three questions of 480 end at C - 1440, and the block starts 40 below that.
    expectRevealAt(contentHeight() - 3 * (80 + 4 * 100) - 40, rec.transcript, rec.analysis);
}

TEST_F(ModeBPageTest, PicksMoveSelectorsUntilTheLastQuestionGetsOne) {
    open(true);
    stage::LogCapture log;
    pick(0, 1);
    // A second pick in the same question moves its selector from row 1 to row 2 and marks nothing,
    // since questions 2 and 3 are still open.
    pick(0, 2);
    pick(1, 0);
    EXPECT_TRUE(visibleMarks().empty());
    EXPECT_FALSE(label("听力原文")->isVisible());
    std::vector<stage::Sprite*> sel = selectors();
    ASSERT_EQ(sel.size(), 3u);
    EXPECT_TRUE(sel[0]->isVisible());
    EXPECT_FLOAT_EQ(sel[0]->getPositionY(), button(2)->getPositionY());
    EXPECT_FLOAT_EQ(sel[0]->getScaleY(), 1.0f);  // row 80 + 20
    // Question 2, option A is button 4, the first of its four.
    EXPECT_FLOAT_EQ(sel[1]->getPositionY(), button(4)->getPositionY());
    EXPECT_FALSE(sel[2]->isVisible());
    EXPECT_TRUE(button(0)->isEnabled());
    EXPECT_EQ(counts().doB, 0);  // changed and early picks count nothing
    EXPECT_TRUE(log.contains("2  Touch Ended"));

    // The last open question gets its pick here, so marking, freezing, reveal and counting all
    // happen at once.
    pick(2, 2);
    // Question 1: picked C, right is A; question 2: picked A, right is B; question 3: C is right.
    EXPECT_EQ(visibleMarks(), (std::vector<std::string>{"R0", "W2", "W4", "R5", "R10"}));
    for (int t = 0; t < 12; ++t) EXPECT_FALSE(button(t)->isEnabled()) << t;
    EXPECT_TRUE(label("听力原文")->isVisible());
    EXPECT_TRUE(label(rec.analysis)->isVisible());
    EXPECT_EQ(counts().doB, 3);
    EXPECT_EQ(counts().rightB, 1);
}

TEST_F(ModeBPageTest, ThreeQuestionsTwoRightInATest) {
    open(true);
    pick(0, 0);
    // Option D is button 7, while the answer B is button 5; this is the one wrong pick of the
    // three.
    pick(1, 3);
    EXPECT_EQ(counts().doB, 0);
    pick(2, 2);
    EXPECT_EQ(counts().doB, 3);
    EXPECT_EQ(counts().rightB, 2);
    // This would be the right answer, so a page that still took picks would raise rightB to 3.
    pick(1, 1);  // frozen
    EXPECT_EQ(counts().doB, 3);
    EXPECT_EQ(visibleMarks(), (std::vector<std::string>{"R0", "R5", "W7", "R10"}));
}

TEST_F(ModeBPageTest, PracticeNeverCounts) {
    open(false);
    // Question q has answer q + 1, so all three picks are right and each shows a single mark.
    for (int q = 0; q < 3; ++q) pick(q, q);
    EXPECT_EQ(visibleMarks().size(), 3u);
    ScoreCounters::Counts c = counts();
    EXPECT_EQ(c.doA + c.doB + c.doC + c.rightA + c.rightB + c.rightC, 0);
}

TEST_F(ModeBPageTest, QuestionsWithoutAUsableAnswerMarkOnlyThePick) {
    rec.answers = {1, 9};  // three rows of options; the second answer is out of range, the third missing
    // The capture has to start before open(), because the two questions are reported while the
    // page is built.
    stage::LogCapture log;
    open(true);
    int reported = 0;
    // rfind with position 0 tests whether the line starts with this text.
    for (const std::string& line : log.lines()) reported += line.rfind("ModeB_page: question", 0) == 0;
    EXPECT_EQ(reported, 2);
    pick(0, 0);
    pick(1, 1);
    pick(2, 2);
    // The second and third picks are buttons 5 and 10. With no usable answer there is no right row
    // to mark, so each shows only its wrong mark.
    EXPECT_EQ(visibleMarks(), (std::vector<std::string>{"R0", "W5", "W10"}));
    // All three still count as done; only the first can count as right.
    EXPECT_EQ(counts().doB, 3);
    EXPECT_EQ(counts().rightB, 1);
}

TEST_F(ModeBPageTest, AConversationWithoutQuestionsStillBuilds) {
    rec.options.clear();
    rec.answers.clear();
    open(true);
    EXPECT_EQ(button(0), nullptr);
    // With no rows the content still fills the window, 660 high.
    EXPECT_FLOAT_EQ(contentHeight(), 960 - 300);
    // No question means no last pick, so nothing triggers the reveal.
    EXPECT_FALSE(label("听力原文")->isVisible());
}

}  // namespace
