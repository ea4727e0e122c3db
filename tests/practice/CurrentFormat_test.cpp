// Today's exam format through the driver, as a student takes it: the list's 新题型 side, a news
// report practised, marked and reopened from the wrong-answer book and answered right there, and a whole mock
// exam answered on its sheet (paused by the background, handed in early) scored to the exact point, its
// record kept across a restart; a recording reviewed from the result with the answers given there, nothing
// counted again; and a bank of a thousand papers listed by name.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "automation/Driver.h"
#include "bank/AnswerLog.h"
#include "bank/CurrentPaper.h"
#include "bank/GrownBank.h"
#include "bank/MockExam.h"
#include "bank/WrongBook.h"
#include "main/AppDelegate.h"
#include "pages/AudioPlayer.h"
#include "pages/IntensivePanel.h"
#include "pages/ModeB_page.h"
#include "pages/PageShell.h"
#include "platform/SettingsStore.h"
#include "practice/CurrentFrame.h"
#include "practice/CurrentList.h"
#include "practice/ListSwitch.h"
#include "practice/ListVek.h"
#include "practice/MockExamScreen.h"
#include "scene/Director.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "test/WrongBookScreen.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace fs = std::filesystem;
using stage::automation::centreOf;
using stage::automation::findAll;
using stage::automation::findFirst;
using stage::automation::findText;

namespace {

using Booked = std::vector<std::tuple<int, char, int>>;

Booked book() {
    Booked out;
    for (const WrongItem& item : WrongBook::items())
        out.emplace_back(item.paperId, item.section, item.number);
    std::sort(out.begin(), out.end());
    return out;
}

class CurrentFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-current-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        start();
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dataDir);
    }
    // A run of the app over the same data directory; a second call is a restart. On `assets` made
    // by the test, the data lie beside them.
    void start(const std::string& assets = std::string()) {
        session.reset();
        stage::automation::SessionOptions options;
        options.dataDir = assets.empty() ? dataDir : dataDir + "/data";
        if (!assets.empty()) options.assetsDir = assets;
        session = std::make_unique<stage::automation::Session>(options);
        quorvel_native_start();
        ASSERT_TRUE(session->launch());
    }

    static stage::Director* director() { return stage::Director::getInstance(); }
    template <class T>
    static T* running() {
        stage::Scene* scene = director()->getRunningScene();
        if (!scene) return nullptr;
        for (stage::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
    void tap(const stage::Node* node) {
        ASSERT_NE(node, nullptr);
        driver.tap(centreOf(node));
        driver.frames(2);
    }
    // Scrolls the scroll view holding `node` until the node lies well inside its window.
    void bringIntoView(stage::Node* node) {
        stage::ui::ScrollView* scroll = nullptr;
        for (stage::Node* p = node->getParent(); p && !scroll; p = p->getParent())
            scroll = dynamic_cast<stage::ui::ScrollView*>(p);
        ASSERT_NE(scroll, nullptr);
        for (int tries = 0; tries < 40; ++tries) {
            const stage::Rect window = scroll->worldBounds();
            const float y = centreOf(node).y, mid = window.minY() + window.size.height / 2;
            if (y > window.minY() + 60 && y < window.maxY() - 60) return;
            const float dy = std::max(-250.0f, std::min(250.0f, mid - y));
            const float x = 320;
            director()->handleTouch(stage::TouchPhase::Began, stage::Vec2(x, mid - dy / 2));
            driver.frames(1);
            for (int i = 1; i <= 10; ++i) {
                director()->handleTouch(stage::TouchPhase::Moved,
                                        stage::Vec2(x, mid - dy / 2 + dy * (i / 10.0f)));
                driver.frames(1);
            }
            driver.frames(10);
            director()->handleTouch(stage::TouchPhase::Ended, stage::Vec2(x, mid + dy / 2));
            driver.frames(2);
        }
        FAIL() << "could not bring the node into view";
    }
    // From the main page to the list's 新题型 side.
    CurrentList* openCurrentList() {
        driver.tap(stage::Vec2(320, 575));
        driver.frames(2);
        ListVek* classic = running<ListVek>();
        if (!classic) return nullptr;
        auto* side = findFirst([](stage::Node* n) { return n->getTag() == 1; },
                               classic->getChildByTag(listSwitch::kTag));
        if (!side) return nullptr;
        driver.tap(centreOf(side));
        driver.frames(2);
        return running<CurrentList>();
    }

    std::string dataDir;
    std::unique_ptr<stage::automation::Session> session;
    stage::automation::Driver driver;
};

TEST_F(CurrentFormatTest, ANewsReportPractisedMarkedAndReopenedFromTheBook) {
    ASSERT_NE(openCurrentList(), nullptr);
    EXPECT_EQ(running<ListVek>(), nullptr) << "the 历年真题 list is gone, not refilled";
    tap(findText("Section A 新闻报道"));
    auto* frame = running<CurrentFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getParent()->getChildByTag(kNewsReport.sceneTag), frame);
    ASSERT_EQ(frame->getQuestions().size(), 3u);
    auto* page = dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->audioPlayer ? page->audioPlayer->getFileName() : "", "x01A1.mp3");
    // The first report's two questions: the first wrong, the second right.
    // Copied: the frame goes with its scene.
    const std::vector<int> keys = frame->getQuestions()[0]->answers;
    const int wrong = keys[0] % 4, right = keys[1] - 1;
    for (int tag : {wrong, 4 + right}) {
        auto* option = dynamic_cast<stage::ui::Button*>(findFirst(
            [tag](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == tag; },
            page));
        ASSERT_NE(option, nullptr) << tag;
        bringIntoView(option);
        tap(option);
    }
    EXPECT_EQ(book(), (Booked{{1, 'N', 1}}));
    EXPECT_NE(findText("听力原文", page), nullptr);

    // The frame's Back leads to the 新题型 side.
    driver.tap(stage::Vec2(60, 50));
    driver.frames(2);
    driver.tap(stage::Vec2(320, 150));
    driver.frames(2);
    EXPECT_NE(running<CurrentList>(), nullptr);

    // The book lists it by the paper's name and reopens it alone in its frame.
    director()->replaceScene(WrongBookScreen::createScene());
    driver.frames(2);
    tap(findText("新题型模拟卷 01-A1"));
    frame = running<CurrentFrame>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getIndex(), 0);
    page = dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    for (int tag : {keys[0] - 1, 4 + right}) {
        auto* option = dynamic_cast<stage::ui::Button*>(findFirst(
            [tag](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == tag; },
            page));
        ASSERT_NE(option, nullptr);
        bringIntoView(option);
        tap(option);
    }
    // All right from the book: the item waits for its next review (it leaves once right after the
    // longest wait), as every book item does.
    EXPECT_EQ(book(), (Booked{{1, 'N', 1}}));
    EXPECT_NE(findText("听力原文", page), nullptr);
}

TEST_F(CurrentFormatTest, AWholeMockExamScoredExactlyAndKeptAcrossARestart) {
    CurrentList* list = openCurrentList();
    ASSERT_NE(list, nullptr);
    tap(findText("全真模考"));
    MockExamScreen* exam = MockExamScreen::running();
    ASSERT_NE(exam, nullptr);
    EXPECT_EQ(exam->nowPlaying(), "xdirA");
    const auto paper = CurrentPaper::load(1);
    ASSERT_NE(paper, nullptr);

    // Twenty of 25 right: 2 wrong in A (1, 6) and 3 in C (16, 20, 25).
    const std::vector<int> wrong = {1, 6, 16, 20, 25};
    for (const CurrentRecording& rec : paper->recordings) {
        for (const CurrentQuestion& q : rec.questions) {
            const bool miss = std::find(wrong.begin(), wrong.end(), q.number) != wrong.end();
            const int option = miss ? q.answer % 4 + 1 : q.answer;
            auto* button = findFirst([tag = q.number * 10 + option](stage::Node* n) {
                return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == tag;
            });
            ASSERT_NE(button, nullptr) << q.number;
            bringIntoView(button);
            tap(button);
        }
    }
    ASSERT_EQ(exam->answers().size(), 25u);
    EXPECT_EQ(std::count(exam->answers().begin(), exam->answers().end(), 0), 0);

    // The background pauses the audio; coming back leaves it paused until 继续.
    driver.background();
    driver.foreground();
    driver.frames(2);
    EXPECT_TRUE(exam->isPaused());
    stage::Node* goOn = exam->getChildByTag(MockExamScreen::kGoOnTag);
    ASSERT_NE(goOn, nullptr);
    EXPECT_TRUE(goOn->isVisible());
    tap(goOn);
    EXPECT_FALSE(exam->isPaused());

    // Handing in early asks first; "继续答题" keeps the exam.
    driver.tap(stage::Vec2(580, 50));
    driver.frames(2);
    tap(findText("继续答题"));
    EXPECT_EQ(MockExamScreen::running(), exam);
    driver.tap(stage::Vec2(580, 50));
    driver.frames(2);
    tap(findText("确定交卷"));
    EXPECT_EQ(MockExamScreen::running(), nullptr);
    EXPECT_NE(findText("总分 191.7 / 248.5"), nullptr);
    EXPECT_NE(findText("Section A 新闻报道  5 / 7  35.5 分"), nullptr);
    EXPECT_NE(findText("Section B 长对话  8 / 8  56.8 分"), nullptr);
    EXPECT_NE(findText("Section C 听力篇章  7 / 10  99.4 分"), nullptr);
    EXPECT_EQ(book(), (Booked{{1, 'N', 1}, {1, 'N', 3}, {1, 'P', 1}, {1, 'P', 2}, {1, 'P', 3}}));

    // After a restart the record is listed under 模考记录, and shows the same result again.
    start();
    list = openCurrentList();
    ASSERT_NE(list, nullptr);
    tap(findText("模考记录"));
    tap(findText("191.7 / 248.5"));
    EXPECT_NE(findText("总分 191.7 / 248.5"), nullptr);
    EXPECT_NE(findText("Section C 听力篇章  7 / 10  99.4 分"), nullptr);
    EXPECT_EQ(MockRecords::list().size(), 1u);
    // The daily test's records are not the mock exam's.
    EXPECT_FALSE(stage::SettingsStore::getInstance()->hasKey("DO_A"));
}

// A recording opened from the result is the review of that sitting: the answers given there marked
// beside the key (a wrong pick wrong, the key right, an unanswered question its key alone), the
// transcript and analysis shown and 逐句精听 open, its options closed; nothing is counted, logged or
// booked again, and "Back" returns to the result; the same from the stored result after a restart.
TEST_F(CurrentFormatTest, ARecordingOpenedFromTheResultShowsTheAnswersGivenThere) {
    const auto paper = CurrentPaper::load(1);
    ASSERT_NE(paper, nullptr);
    director()->replaceScene(MockExamScreen::createScene(1));
    driver.frames(2);
    MockExamScreen* exam = MockExamScreen::running();
    ASSERT_NE(exam, nullptr);
    // Question 1 (news report 1) wrong, 2 right; passage 1's first question unanswered; the rest right.
    const CurrentRecording* passage = paper->recording('C', 1);
    ASSERT_NE(passage, nullptr);
    const int unanswered = passage->questions.at(0).number;
    std::vector<int> given(25, 0);
    for (const CurrentRecording& rec : paper->recordings)
        for (const CurrentQuestion& q : rec.questions)
            if (q.number != unanswered)
                given[size_t(q.number - 1)] = q.number == 1 ? q.answer % 4 + 1 : q.answer;
    for (int n = 1; n <= 25; ++n)
        if (given[size_t(n - 1)]) exam->choose(n, given[size_t(n - 1)]);
    driver.tap(stage::Vec2(580, 50));
    driver.frames(2);
    tap(findText("确定交卷"));
    ASSERT_NE(findText("总分 227.2 / 248.5"), nullptr);
    const Booked booked = book();
    const size_t logged = AnswerLog::rows(0, 1LL << 40).size();

    struct Case {
        const char* link;
        char section;
        int seq;
        bool stored;  // from the stored result under 模考记录, after a restart
    };
    for (const Case& c : {Case{"Section A 新闻报道 1  原文 · 解析 · 逐句精听 >", 'A', 1, false},
                          Case{"Section C 听力篇章 1  原文 · 解析 · 逐句精听 >", 'C', 1, false},
                          Case{"Section A 新闻报道 1  原文 · 解析 · 逐句精听 >", 'A', 1, true}}) {
        SCOPED_TRACE(std::string(c.link) + (c.stored ? " (stored)" : ""));
        const CurrentRecording* rec = paper->recording(c.section, c.seq);
        ASSERT_NE(rec, nullptr);
        if (c.stored) {
            start();
            ASSERT_NE(openCurrentList(), nullptr);
            tap(findText("模考记录"));
            tap(findText("227.2 / 248.5"));
            ASSERT_NE(findText("总分 227.2 / 248.5"), nullptr);
        }
        stage::Node* link = findText(c.link);
        ASSERT_NE(link, nullptr);
        bringIntoView(link);
        tap(link);
        auto* frame = running<CurrentFrame>();
        ASSERT_NE(frame, nullptr);
        auto* page = dynamic_cast<ModeB_page*>(frame->getChildByTag(tagOf(Tag::Page)));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isReview());
        EXPECT_EQ(page->audioPlayer ? page->audioPlayer->getFileName() : "", rec->audio + ".mp3");

        // Each visible mark by the option row it stands on (the row's button at its height).
        auto marksShown = [&] {
            std::vector<std::pair<int, std::string>> shown;
            const auto options = findAll(
                [](stage::Node* n) {
                    return dynamic_cast<stage::ui::Button*>(n) && n->getTag() >= 0 && n->getTag() < 12;
                },
                page);
            const auto marks = findAll(
                [](stage::Node* n) {
                    auto* s = dynamic_cast<stage::Sprite*>(n);
                    return s && (s->getFile() == "mark_right.png" || s->getFile() == "mark_wrong.png");
                },
                page);
            for (stage::Node* m : marks)
                for (stage::Node* o : options)
                    if (std::abs(centreOf(o).y - centreOf(m).y) < 1)
                        shown.emplace_back(o->getTag(), static_cast<stage::Sprite*>(m)->getFile());
            std::sort(shown.begin(), shown.end());
            return shown;
        };
        std::vector<std::pair<int, std::string>> expected;
        for (size_t q = 0; q < rec->questions.size(); ++q) {
            const int key = rec->questions[q].answer, pick = given[size_t(rec->questions[q].number - 1)];
            expected.emplace_back(int(4 * q) + key - 1, "mark_right.png");
            if (pick && pick != key) expected.emplace_back(int(4 * q) + pick - 1, "mark_wrong.png");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marksShown(), expected);
        for (const char* title : {"听力原文", "解题分析"}) {
            stage::Node* shown = findText(title, page);
            ASSERT_NE(shown, nullptr) << title;
            EXPECT_TRUE(shown->isVisible()) << title;
        }
        EXPECT_NE(findText(rec->transcript, page), nullptr);

        // The options are closed: a tap on another one changes nothing.
        auto* other = findFirst(
            [&](stage::Node* n) {
                return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == (rec->questions[0].answer % 4);
            },
            page);
        ASSERT_NE(other, nullptr);
        bringIntoView(other);
        tap(other);
        EXPECT_EQ(marksShown(), expected);

        // 逐句精听 opens over the frame.
        stage::Node* study = findText("逐句精听", page);
        ASSERT_NE(study, nullptr);
        bringIntoView(study);
        tap(study);
        EXPECT_NE(IntensivePanel::current(), nullptr);
        IntensivePanel::current()->close();
        driver.frames(2);

        EXPECT_EQ(book(), booked);
        EXPECT_EQ(AnswerLog::rows(0, 1LL << 40).size(), logged);

        // The frame's Back returns to the result.
        driver.tap(stage::Vec2(60, 50));
        driver.frames(2);
        driver.tap(stage::Vec2(320, 150));
        driver.frames(2);
        EXPECT_NE(running<MockResultScreen>(), nullptr);
        EXPECT_NE(findText("总分 227.2 / 248.5"), nullptr);
    }
    EXPECT_EQ(MockRecords::list().size(), 1u);
}

// A bank of a thousand papers: the list reads the papers' names in blocks as their headers come
// near, so each header shows its own paper's name across the blocks' edges and back, and the last
// paper's row opens the last paper.
TEST_F(CurrentFormatTest, AThousandPapersListedByNameAndTheLastOneOpens) {
    const std::string assets = dataDir + "/grown-assets";
    ASSERT_EQ(bankdb::grow(QUORVEL_ASSETS_DIR, assets, 10), "");
    ASSERT_EQ(bankdb::growCurrent(assets + "/english.sqlite", 1000), "");
    start(assets);
    ASSERT_FALSE(HasFatalFailure());

    const auto catalogue = CurrentPaper::catalogue();
    ASSERT_EQ(catalogue.size(), 1000u);
    CurrentList* list = openCurrentList();
    ASSERT_NE(list, nullptr);
    stage::ui::ListView* view = list->getListView();
    const long perPaper = 2 + static_cast<long>(sectionKinds::current().size());
    ASSERT_EQ(view->getItemCount(), 1 + perPaper * 1000);
    for (long paper : {0L, 15L, 16L, 17L, 500L, 999L, 998L, 1L}) {
        SCOPED_TRACE(paper);
        const long header = 1 + perPaper * paper;
        view->jumpToItem(header);
        driver.frames(1);
        ASSERT_TRUE(view->isItemMade(header));
        EXPECT_NE(findText(catalogue[size_t(paper)].name, view->getItem(header)), nullptr);
    }
    view->jumpToItem(perPaper * 1000 - 1);
    driver.frames(2);
    tap(findText(kNewsReport.label, view->getItem(1 + perPaper * 999 + 1)));
    auto* frame = running<CurrentFrame>();
    ASSERT_NE(frame, nullptr);
    auto* page = dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    const auto last = CurrentPaper::load(catalogue.back().id);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->recording('A', 1), nullptr);
    EXPECT_EQ(page->audioPlayer ? page->audioPlayer->getFileName() : "",
              last->recording('A', 1)->audio + ".mp3");
}

// The exam's audio runs through the sections' directions and every recording once, in exam order,
// and its end hands in by itself; the player offers nothing to pause or seek. On a copy of the
// assets whose current-format files last a second each.
TEST_F(CurrentFormatTest, TheEndOfTheAudioHandsInByItself) {
    const std::string assets = dataDir + "/short-assets";
    ASSERT_EQ(bankdb::grow(QUORVEL_ASSETS_DIR, assets, 10), "");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((assets + "/english.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "update mp3 set seconds = 1 where filename like 'x%'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    start(assets);
    ASSERT_FALSE(HasFatalFailure());

    director()->replaceScene(MockExamScreen::createScene(2));
    driver.frames(2);
    MockExamScreen* exam = MockExamScreen::running();
    ASSERT_NE(exam, nullptr);
    EXPECT_EQ(findFirst([](stage::Node* n) { return dynamic_cast<AudioPlayer*>(n) != nullptr; }), nullptr);
    std::vector<std::string> heard;
    for (int frame = 0; frame < 60 * 20 && MockExamScreen::running(); ++frame) {
        const std::string now = exam->nowPlaying();
        if (!now.empty() && (heard.empty() || heard.back() != now)) heard.push_back(now);
        if (frame == 60) exam->choose(1, 2);
        driver.frames(1);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"xdirA", "x02A1", "x02A2", "x02A3", "xdirB", "x02B1", "x02B2",
                                               "xdirC", "x02C1", "x02C2", "x02C3"}));
    ASSERT_EQ(MockExamScreen::running(), nullptr);
    const auto records = MockRecords::list();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].paper, 2);
    EXPECT_EQ(records[0].chosen[0], 2);
    EXPECT_EQ(std::count(records[0].chosen.begin(), records[0].chosen.end(), 0), 24);
}

}  // namespace
