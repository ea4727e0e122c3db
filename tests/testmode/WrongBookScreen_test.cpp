// The wrong-answer book through the running app: wrong answers in practice and in a test are kept
// across a restart and a clear of the records, the book is two taps from the main page, a row
// reopens its item alone, "Back" there returns to the book, and an item answered right there moves
// on to its next review (and leaves the book after the longest wait).
#include "test/WrongBookScreen.h"

#include <unistd.h>

#include <filesystem>
#include <set>

#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ReviewSchedule.h"
#include "bank/WrongBook.h"
#include "base/Calendar.h"
#include "pages/PageShell.h"
#include "platform/SettingsStore.h"
#include "practice/ModeA_frame.h"
#include "practice/ModeB_frame.h"
#include "shell/Navigation.h"
#include "test/RecordFrame.h"
#include "test/StatsScreen.h"
#include "test/TestFrame.h"
#include "testmode/TestModeFixture.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace {

namespace fs = std::filesystem;
using stage::Vec2;
using stage::automation::centreOf;
using stage::automation::findText;

class WrongBookTest : public TestModeFixture {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("quorvel-book-" + std::to_string(getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        launch(1, "", data.string());
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(data);
    }
    void restart() {
        session.reset();
        launch(1, "", data.string());
    }

    static WrongBookScreen* book() {
        stage::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (stage::Node* child : scene->getChildren())
            if (auto* screen = dynamic_cast<WrongBookScreen*>(child)) return screen;
        return nullptr;
    }
    static PageShell* pageOf(stage::Node* frame) {
        return frame ? dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page))) : nullptr;
    }
    static stage::ui::Button* option(stage::Node* page, int tag) {
        return dynamic_cast<stage::ui::Button*>(stage::automation::findFirst(
            [tag](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == tag; },
            page));
    }
    // Scrolls the page so that the option shows, then taps it.
    void tapOption(stage::Node* page, int tag) {
        stage::ui::Button* button = option(page, tag);
        ASSERT_NE(button, nullptr) << tag;
        auto* scroll = dynamic_cast<stage::ui::ScrollView*>(button->getParent()->getParent());
        ASSERT_NE(scroll, nullptr);
        float window = scroll->getContentSize().height;
        float y = window / 2 - button->getPositionY();
        float lowest = window - scroll->getInnerContainerSize().height;
        scroll->setInnerContainerPosition(Vec2(0, y < lowest ? lowest : (y > 0 ? 0 : y)));
        driver.frames(1);
        driver.tap(centreOf(button));
        driver.frames(1);
    }
    // Puts the item at the schedule's longest wait, so that its next right answer takes it out.
    static void atLastWait(int paper, char section, int number) {
        const int64_t today = stage::calendar::today();
        ASSERT_TRUE(stage::SettingsStore::getInstance()->transaction([&](sqlite3* db) {
            bool leaves = false, ok = ReviewSchedule::wrongIn(db, paper, section, number, today);
            for (int i = 0; ok && i < ReviewSchedule::kSteps - 1; ++i)
                ok = ReviewSchedule::rightIn(db, paper, section, number, today, leaves);
            return ok && !leaves;
        }));
    }
    // From the main page: "成绩记录", then "错题本".
    void openBook() {
        tapText("成绩记录");
        tapText("错题本");
        ASSERT_NE(book(), nullptr);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const WrongItem& item : book()->getItems())
            out.push_back(WrongBookScreen::rowText(item) + " " + std::to_string(item.timesWrong));
        return out;
    }

    fs::path data;
};

TEST(WrongBookRowText, NamesThePaperSectionAndNumber) {
    struct Case {
        WrongItem item;
        const char* text;
    };
    for (const Case& c : {Case{{201406, 'A', 1}, "2014年06月-A1"}, Case{{201312, 'B', 2}, "2013年12月-B2"},
                          Case{{201206, 'C', 1}, "2012年06月-C"}})
        EXPECT_EQ(WrongBookScreen::rowText(c.item), c.text);
}

TEST_F(WrongBookTest, WrongAnswersInPracticeAndATestOutliveARestartAndTheRecordsClear) {
    // Practice: the first question of 2014年06月, answered wrong.
    director()->replaceScene(ModeA_frame::createScene(201406));
    driver.frames(1);
    auto* frame = dynamic_cast<ModeA_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneA)));
    ASSERT_NE(frame, nullptr);
    tapOption(pageOf(frame), frame->getQuestions()[0]->answer % 4);
    // A test: the Section A question drawn, answered wrong.
    director()->replaceScene(navigation::mainPage());
    driver.frames(1);
    openTest(Mode::A);
    PageShell* testPage = pageOf(screenAs<TestFrame>());
    ASSERT_NE(testPage, nullptr);
    const PageShell::Item drawn = testPage->item();
    ASSERT_NE(drawn.paper, 0);
    int answer = 0;
    for (const auto& q : ModeA_ques::getQuesBySet(drawn.paper))
        if (q->audioNo == drawn.number) answer = q->answer;
    ASSERT_GT(answer, 0);
    tapOption(testPage, answer % 4);
    const std::string testRow = WrongBookScreen::rowText(WrongItem{drawn.paper, 'A', drawn.number}) + " 1";

    // The records' clear empties the counters, not the book.
    director()->replaceScene(navigation::records());
    driver.frames(1);
    tapText("Clear");
    driver.tap(centreOf(findText("错题本")));
    driver.frames(1);
    EXPECT_EQ(book(), nullptr) << "the confirmation's cover keeps the book's button from reacting";
    ASSERT_NE(screenAs<RecordFrame>(), nullptr);
    tapText("YES");
    restart();
    openBook();
    if (drawn.paper == 201406 && drawn.number == 1) {
        EXPECT_EQ(rows(), (std::vector<std::string>{"2014年06月-A1 2"}));
    } else {
        EXPECT_EQ(rows(), (std::vector<std::string>{testRow, "2014年06月-A1 1"})) << "newest first";
    }
    EXPECT_NE(findText("2014年06月-A1"), nullptr);
    EXPECT_NE(findText("错 1 次"), nullptr);
}

TEST_F(WrongBookTest, ARowReopensItsItemAndRightAnswersThereTakeItOutAfterTheLongestWait) {
    // Two conversations of 2013年12月 are in the book.
    const auto conversations = ModeB_ques::getQuesBySet(201312);
    ASSERT_GE(conversations.size(), 2u);
    WrongBook::addWrong(201312, 'B', conversations[1]->audioNo);
    WrongBook::addWrong(201312, 'B', conversations[0]->audioNo);
    openBook();
    ASSERT_EQ(book()->getItems().size(), 2u);
    const std::string other = WrongBookScreen::rowText(book()->getItems()[1]);

    // The first row, answered with one question wrong: still in the book, once more wrong.
    driver.tap(centreOf(book()->getList()->getItem(0)));
    driver.frames(1);
    auto* frame = dynamic_cast<ModeB_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneB)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getInfoLab()->getString(), "2013年12月-B1");
    const std::vector<int>& answers = conversations[0]->answers;
    for (size_t q = 0; q < answers.size(); ++q)
        tapOption(pageOf(frame), static_cast<int>(4 * q) + (q == 0 ? answers[q] % 4 : answers[q] - 1));
    driver.tap(Vec2(60, 50));  // "Menu"
    driver.frames(1);
    driver.tap(Vec2(320, 150));  // "Back"
    driver.frames(1);
    ASSERT_NE(book(), nullptr) << "\"Back\" returns to the book";
    EXPECT_EQ(rows(), (std::vector<std::string>{"2013年12月-B1 2", other + " 1"}));

    // Again, every question right: it stays, due again in two days; right once more after its
    // longest wait, out of the book.
    for (bool last : {false, true}) {
        if (last) atLastWait(201312, 'B', conversations[0]->audioNo);
        driver.tap(centreOf(book()->getList()->getItem(0)));
        driver.frames(1);
        frame = dynamic_cast<ModeB_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneB)));
        ASSERT_NE(frame, nullptr);
        for (size_t q = 0; q < answers.size(); ++q)
            tapOption(pageOf(frame), static_cast<int>(4 * q) + answers[q] - 1);
        driver.tap(Vec2(60, 50));
        driver.frames(1);
        driver.tap(Vec2(320, 150));
        driver.frames(1);
        ASSERT_NE(book(), nullptr);
        if (!last) {
            EXPECT_EQ(rows(), (std::vector<std::string>{"2013年12月-B1 2", other + " 1"}));
            EXPECT_NE(findText("2天后"), nullptr);
        }
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{other + " 1"}));

    // A right answer outside the book leaves the book as it is.
    director()->replaceScene(ModeB_frame::createScene(201312));
    driver.frames(1);
    frame = dynamic_cast<ModeB_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneB)));
    driver.tap(Vec2(580, 50));  // "Next": the second conversation
    driver.frames(1);
    const std::vector<int>& second = conversations[1]->answers;
    for (size_t q = 0; q < second.size(); ++q)
        tapOption(pageOf(frame), static_cast<int>(4 * q) + second[q] - 1);
    EXPECT_EQ(WrongBook::items().size(), 1u);
}

// From the book an item stands alone: no "Next", only its own number in the menu, the sitting's score
// of it alone; "Back" there returns to the book with the row opened in view, and Esc in the book is
// its "Back".
TEST_F(WrongBookTest, AnItemFromTheBookStandsAloneAndTheBookComesBackAtItsRow) {
    std::vector<std::pair<int, int>> added;
    for (int paper : {201406, 201312, 200912})
        for (const auto& q : ModeA_ques::getQuesBySet(paper))
            if (added.size() < 12) added.emplace_back(paper, q->audioNo);
    ASSERT_EQ(added.size(), 12u);
    for (auto [paper, number] : added) WrongBook::addWrong(paper, 'A', number);
    openBook();
    stage::ui::ListView* list = book()->getList();
    ASSERT_EQ(list->getItemCount(), 12);
    const long row = 10;
    list->scrollToShowItem(row);
    driver.frames(1);
    const WrongItem opened = book()->getItems()[row];
    driver.tap(centreOf(list->getItem(row)));
    driver.frames(1);
    auto* frame = dynamic_cast<ModeA_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneA)));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getQuestions()[static_cast<size_t>(frame->getIndex())]->audioNo, opened.number);

    // "Next" does nothing; answered wrong, the menu offers only this number and scores only it.
    const int32_t index = frame->getIndex();
    driver.tap(Vec2(580, 50));
    driver.frames(1);
    EXPECT_EQ(frame->getIndex(), index) << "no next item from the book";
    tapOption(pageOf(frame), frame->getQuestions()[static_cast<size_t>(index)]->answer % 4);
    driver.tap(Vec2(60, 50));  // "Menu"
    driver.frames(1);
    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    ASSERT_NE(panel, nullptr);
    int numbers = 0;
    for (stage::Node* child : panel->getChildren())
        if (auto* button = dynamic_cast<stage::ui::Button*>(child)) {
            ++numbers;
            EXPECT_EQ(button->getTag(), index);
        }
    EXPECT_EQ(numbers, 1) << "only the item opened";
    EXPECT_NE(findText("本次 0 / 1"), nullptr);

    // Back: answered wrong once more, the item is now the newest, at the top, and in view there. Its
    // neighbour, opened and answered right, leaves the book, and the row in its place is in view.
    auto inView = [](stage::ui::ListView* l, long i) {
        if (!l->isItemMade(i)) return false;
        stage::Rect window = l->worldBounds(), shown = l->getItem(i)->worldBounds();
        return shown.minY() >= window.minY() - 0.5f && shown.maxY() <= window.maxY() + 0.5f;
    };
    driver.tap(Vec2(320, 150));  // "Back"
    driver.frames(1);
    ASSERT_NE(book(), nullptr);
    EXPECT_EQ(WrongBookScreen::rowText(book()->getItems()[0]), WrongBookScreen::rowText(opened));
    EXPECT_TRUE(inView(book()->getList(), 0));
    list = book()->getList();
    list->scrollToShowItem(row);
    driver.frames(1);
    const WrongItem next = book()->getItems()[row];
    atLastWait(next.paperId, next.section, next.number);
    driver.tap(centreOf(list->getItem(row)));
    driver.frames(1);
    frame = dynamic_cast<ModeA_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneA)));
    ASSERT_NE(frame, nullptr);
    tapOption(pageOf(frame), frame->getQuestions()[static_cast<size_t>(frame->getIndex())]->answer - 1);
    driver.tap(Vec2(60, 50));
    driver.frames(1);
    driver.tap(Vec2(320, 150));
    driver.frames(1);
    ASSERT_NE(book(), nullptr);
    ASSERT_EQ(book()->getItems().size(), 11u) << WrongBookScreen::rowText(next) << " left the book";
    EXPECT_TRUE(inView(book()->getList(), row)) << "the row in its place is in view";
    EXPECT_FALSE(inView(book()->getList(), 0));

    ASSERT_TRUE(driver.key("escape"));
    driver.frames(2);
    EXPECT_EQ(book(), nullptr);
    EXPECT_NE(screenAs<RecordFrame>(), nullptr) << "Esc does what Back does";

    // Entered again from the records, the book starts at its top.
    tapText("错题本");
    ASSERT_NE(book(), nullptr);
    EXPECT_GE(book()->getList()->getItem(0)->worldBounds().maxY(),
              book()->getList()->worldBounds().maxY() - 0.5f);
}
}  // namespace

namespace {

// Today's review on a set calendar, through the book's own buttons: a wrong item is due tomorrow;
// answered right in review on its due days it waits 1, 2, then 4 days; wrong, it is due the next day
// again; "今日复习 N" counts the items due, Next goes on through them, and the tally shows at the end.
class ReviewTest : public WrongBookTest {
protected:
    void SetUp() override {
        WrongBookTest::SetUp();
        ASSERT_TRUE(stage::calendar::parseDate("2026-03-01", day0));
        stage::calendar::setToday(day0);
    }
    void TearDown() override {
        stage::calendar::reset();
        WrongBookTest::TearDown();
    }
    void onDay(int day) {
        stage::calendar::setToday(day0 + day);
        director()->replaceScene(navigation::wrongBook());
        driver.frames(1);
        ASSERT_NE(book(), nullptr);
    }
    // The Section A frame on stage and its question's right option.
    ModeA_frame* frameA() const {
        return dynamic_cast<ModeA_frame*>(director()->getRunningChildByTag(tagOf(Tag::SceneA)));
    }
    void answerA(bool right) {
        ModeA_frame* frame = frameA();
        ASSERT_NE(frame, nullptr);
        int answer = frame->getQuestions()[static_cast<size_t>(frame->getIndex())]->answer;
        tapOption(pageOf(frame), right ? answer - 1 : answer % 4);
    }
    void next() {
        driver.tap(Vec2(580, 50));
        driver.frames(1);
    }
    int64_t day0 = 0;
};

TEST_F(ReviewTest, TheIntervalsGrowWithRightAnswersAndStartOverWithAWrongOne) {
    director()->replaceScene(ModeA_frame::createScene(201406));
    driver.frames(1);
    answerA(false);
    onDay(0);
    EXPECT_NE(findText("明天"), nullptr) << "due tomorrow";
    EXPECT_NE(findText("今日复习 0"), nullptr) << "not today";

    struct Step {
        int day;
        bool right;
        const char* dueAfter;  // the row's label after the review
    };
    for (Step s :
         {Step{1, true, "2天后"}, Step{3, true, "4天后"}, Step{7, false, "明天"}, Step{8, true, "2天后"}}) {
        SCOPED_TRACE("day " + std::to_string(s.day));
        onDay(s.day - 1);
        EXPECT_NE(findText("今日复习 0"), nullptr) << "not due the day before";
        onDay(s.day);
        EXPECT_NE(findText("今天"), nullptr);
        tapText("今日复习 1");
        ModeA_frame* frame = frameA();
        ASSERT_NE(frame, nullptr) << "the due item opens";
        EXPECT_EQ(frame->getInfoLab()->getString(), "2014年06月-A1");
        answerA(s.right);
        next();
        ASSERT_NE(book(), nullptr) << "after the last due item, the book";
        EXPECT_NE(findText(std::string("今日复习完成 ") + (s.right ? "1" : "0") + "/1"), nullptr);
        EXPECT_NE(findText(s.dueAfter), nullptr);
        EXPECT_NE(findText("今日复习 0"), nullptr);
    }
}

TEST_F(ReviewTest, NextWalksThroughEveryItemDueTodayAndBackGoesOnToo) {
    // Three wrong in practice on day 0; a fourth on day 1 is not due on day 1.
    director()->replaceScene(ModeA_frame::createScene(201406));
    driver.frames(1);
    for (int i = 0; i < 3; ++i) {
        answerA(false);
        next();
    }
    stage::calendar::setToday(day0 + 1);
    next();
    answerA(false);
    onDay(1);
    EXPECT_EQ(book()->getItems().size(), 4u);
    tapText("今日复习 3");
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        ModeA_frame* frame = frameA();
        ASSERT_NE(frame, nullptr) << i;
        seen.push_back(frame->getQuestions()[static_cast<size_t>(frame->getIndex())]->audioNo);
        if (i < 2) answerA(i == 0);
        if (i == 1) {
            driver.tap(Vec2(60, 50));  // "Menu", then its "Back": on as well
            driver.frames(1);
            driver.tap(Vec2(320, 150));
            driver.frames(1);
        } else {
            next();
        }
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), 3u) << "each due item once";
    ASSERT_NE(book(), nullptr);
    EXPECT_NE(findText("今日复习完成 1/3"), nullptr) << "one right, one wrong, one left unanswered";
    EXPECT_NE(findText("今日复习 1"), nullptr) << "only the unanswered one is still due today";
}

}  // namespace

namespace {

// 学习统计 from the records' top bar: the Clear question's cover keeps it from reacting, as it does
// "Back" and 错题本; Back and Esc on the statistics return to the records.
TEST_F(WrongBookTest, StatisticsOpenFromTheRecordsUnderTheClearCover) {
    auto stats = [] {
        StatsScreen* found = nullptr;
        if (stage::Scene* scene = director()->getRunningScene())
            for (stage::Node* child : scene->getChildren())
                if (auto* screen = dynamic_cast<StatsScreen*>(child)) found = screen;
        return found;
    };
    tapText("成绩记录");
    ASSERT_NE(screenAs<RecordFrame>(), nullptr);
    tapText("Clear");
    driver.tap(centreOf(findText("学习统计")));
    driver.frames(1);
    EXPECT_NE(screenAs<RecordFrame>(), nullptr) << "the cover takes the tap";
    EXPECT_EQ(stats(), nullptr);
    tapText("NO");
    for (const char* way : {"Back", "escape"}) {
        tapText("学习统计");
        ASSERT_NE(stats(), nullptr) << way;
        if (std::string(way) == "Back") {
            tapText("Back");
        } else {
            ASSERT_TRUE(driver.key(way));
            driver.frames(2);
        }
        EXPECT_NE(screenAs<RecordFrame>(), nullptr) << way;
    }
}

}  // namespace
