// Today's exam format through the driver, as a student takes it: the list's 新题型 side, a news
// report practised, marked and reopened from the wrong-answer book and answered right there, and a whole mock
// exam answered on its sheet (paused by the background, handed in early) scored to the exact point, its
// record kept across a restart.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "automation/Driver.h"
#include "bank/CurrentPaper.h"
#include "bank/GrownBank.h"
#include "bank/MockExam.h"
#include "bank/WrongBook.h"
#include "main/AppDelegate.h"
#include "pages/AudioPlayer.h"
#include "pages/PageShell.h"
#include "platform/SettingsStore.h"
#include "practice/CurrentFrame.h"
#include "practice/CurrentList.h"
#include "practice/ListSwitch.h"
#include "practice/ListVek.h"
#include "practice/MockExamScreen.h"
#include "scene/Director.h"
#include "scene/Menu.h"
#include "test/WrongBookScreen.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace fs = std::filesystem;
using stage::automation::centreOf;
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
    // A run of the app over the same data directory; a second call is a restart.
    void start() {
        session.reset();
        stage::automation::SessionOptions options;
        options.dataDir = dataDir;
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
    session.reset();
    stage::automation::SessionOptions options;
    options.dataDir = dataDir + "/data";
    options.assetsDir = assets;
    session = std::make_unique<stage::automation::Session>(options);
    quorvel_native_start();
    ASSERT_TRUE(session->launch());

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
