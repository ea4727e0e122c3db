// The desktop's keys and wheel on the real screens, driven as a user would: Esc closes the open
// panel or goes where Back goes, Space drives the page's player, Tab walks the Section C boxes, and
// the wheel scrolls the list or page under the pointer unless a panel covers it.
#include <SDL.h>

#include <string>
#include <vector>

#include "automation/Driver.h"
#include "input/Touch.h"
#include "pages/ModeC_page.h"
#include "pages/PageShell.h"
#include "practice/MainPage.h"
#include "practice/MockExamScreen.h"
#include "practice/PracticeFixture.h"
#include "runner/EventPump.h"
#include "shell/Tags.h"
#include "shell/UserDataNotice.h"
#include "ui/EditBox.h"

using stage::Vec2;

namespace {
// The running screen: the scene's first child, named as the dump names it.
std::string screenName() {
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return "none";
    stage::Node* top = scene->getChildren().front();
    std::string name = top->typeName();
    // The main page and the list are plain layers in the dump; tell them by their own classes.
    if (dynamic_cast<ListVek*>(top)) return "ListVek";
    return name;
}

PageShell* shownPage() {
    return dynamic_cast<PageShell*>(
        stage::automation::findFirst([](stage::Node* n) { return dynamic_cast<PageShell*>(n) != nullptr; }));
}
}  // namespace

class DesktopKeysTest : public PracticeFixture {
protected:
    void key(const std::string& name) {
        ASSERT_TRUE(driver.key(name));
        driver.wait(0.1);
    }
    void go(const std::vector<Vec2>& taps) {
        for (Vec2 at : taps) {
            tap(at);
            driver.wait(0.1);
        }
    }
    static constexpr Vec2 kPractice{320, 575}, kTests{320, 385}, kRecords{320, 195};
    static constexpr Vec2 kSectionA{131, 760}, kSectionB{131, 680}, kSectionC{131, 600}, kTestA{320, 800};
};

TEST_F(DesktopKeysTest, EscapeGoesWhereBackGoesAndNeverLeavesTheMainPage) {
    const std::string main = screenName();
    struct Case {
        const char* name;
        std::vector<Vec2> taps;
        std::string before, after;
    };
    const Case cases[] = {
        {"main page", {}, main, main},
        {"paper list", {kPractice}, "ListVek", main},
        {"test list", {kTests}, "TestList", main},
        {"records", {kRecords}, "RecordFrame", main},
        {"wrong-answer book", {kRecords, Vec2(320, 50)}, "WrongBookScreen", "RecordFrame"},
        {"Section A practice", {kPractice, kSectionA}, "ModeA_frame", "ListVek"},
        {"Section C practice", {kPractice, kSectionC}, "ModeC_frame", "ListVek"},
        {"Section A test", {kTests, kTestA}, "TestFrame", "TestList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(MainPage::createScene());
        go(c.taps);
        ASSERT_EQ(screenName(), c.before);
        key("escape");
        EXPECT_EQ(screenName(), c.after);
    }
}

// With a panel open Esc is that panel's Cancel, "I see." or NO: the panel and its cover go, the
// screen stays.
TEST_F(DesktopKeysTest, EscapeClosesTheOpenPanelFirst) {
    struct Case {
        const char* name;
        std::vector<Vec2> taps;  // to the screen, then the button that opens the panel
        Tag panelTag;
    };
    const Case cases[] = {
        {"practice directions", {kPractice, kSectionA, Vec2(590, 810)}, Tag::DirectionPanel},
        {"practice menu", {kPractice, kSectionA, Vec2(60, 50)}, Tag::MenuPanel},
        {"Section B menu", {kPractice, kSectionB, Vec2(60, 50)}, Tag::MenuPanel},
        {"Section B directions", {kPractice, kSectionB, Vec2(590, 810)}, Tag::DirectionPanel},
        {"Section C menu", {kPractice, kSectionC, Vec2(60, 50)}, Tag::MenuPanel},
        {"Section C directions", {kPractice, kSectionC, Vec2(590, 810)}, Tag::DirectionPanel},
        {"test menu", {kTests, kTestA, Vec2(60, 50)}, Tag::MenuPanel},
        {"test directions", {kTests, kTestA, Vec2(590, 810)}, Tag::DirectionPanel},
        {"records clear", {kRecords, Vec2(580, 50)}, Tag::ConfirmPanel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(MainPage::createScene());
        go(c.taps);
        stage::Node* screen = director()->getRunningScene()->getChildren().front();
        std::string before = screenName();
        ASSERT_NE(screen->getChildByTag(tagOf(Tag::Cover)), nullptr) << "the panel's cover is there";
        key("escape");
        EXPECT_EQ(screenName(), before);
        EXPECT_EQ(screen->getChildByTag(tagOf(Tag::Cover)), nullptr) << "no cover remains";
        stage::Node* panel = screen->getChildByTag(tagOf(c.panelTag));
        EXPECT_TRUE(panel == nullptr || !panel->isVisible());
    }
}

// The mock exam's hand-in question is a panel like the others: Esc is its "继续答题", and the exam
// goes on.
TEST_F(DesktopKeysTest, EscapeOnTheHandInQuestionGoesOnWithTheExam) {
    show(MockExamScreen::createScene(1));
    MockExamScreen* exam = MockExamScreen::running();
    ASSERT_NE(exam, nullptr);
    tap(Vec2(580, 50));  // 交卷
    driver.wait(0.1);
    ASSERT_NE(stage::automation::findText("继续答题"), nullptr);
    ASSERT_NE(exam->getChildByTag(tagOf(Tag::Cover)), nullptr);
    key("escape");
    EXPECT_EQ(MockExamScreen::running(), exam);
    EXPECT_EQ(stage::automation::findText("继续答题"), nullptr);
    EXPECT_EQ(exam->getChildByTag(tagOf(Tag::Cover)), nullptr);
}

// The notice that the student's data is not kept is a modal of its own over any screen: Esc is its
// "I see.", and the screen under it stays.
TEST_F(DesktopKeysTest, EscapeClosesTheDataNoticeAndNothingElse) {
    for (std::vector<Vec2> taps : {std::vector<Vec2>{}, {kPractice, kSectionA}, {kRecords}}) {
        show(MainPage::createScene());
        go(taps);
        std::string before = screenName();
        UserDataNotice::install();
        UserDataNotice::request();
        driver.wait(0.1);
        stage::Scene* scene = director()->getRunningScene();
        ASSERT_NE(scene->getChildByTag(UserDataNotice::kPanelTag), nullptr) << before;
        key("escape");
        EXPECT_EQ(scene->getChildByTag(UserDataNotice::kPanelTag), nullptr) << before;
        EXPECT_EQ(scene->getChildByTag(UserDataNotice::kCoverTag), nullptr) << before;
        EXPECT_EQ(screenName(), before);
    }
}

// Android's back key reaches the app as SDL's AC_BACK: the same pump the window uses lets it do
// nothing on any screen or panel (the scene is as it was, frame counts aside).
TEST_F(DesktopKeysTest, TheAndroidBackKeyDoesNothingAnywhere) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    auto scene = [this] {
        std::string dump = driver.dump();
        size_t from = dump.find("\"frames\"");
        size_t to = dump.find('}', from);
        return from == std::string::npos ? dump : dump.erase(from, to - from + 1);
    };
    struct Case {
        const char* name;
        std::vector<Vec2> taps;
        bool notice = false;
    };
    const Case cases[] = {
        {"main page", {}},
        {"paper list", {kPractice}},
        {"Section A practice", {kPractice, kSectionA}},
        {"practice menu", {kPractice, kSectionA, Vec2(60, 50)}},
        {"practice directions", {kPractice, kSectionA, Vec2(590, 810)}},
        {"Section C practice", {kPractice, kSectionC}},
        {"test list", {kTests}},
        {"Section A test", {kTests, kTestA}},
        {"records", {kRecords}},
        {"records clear", {kRecords, Vec2(580, 50)}},
        {"wrong-answer book", {kRecords, Vec2(320, 50)}},
        {"data notice", {kRecords}, true},
    };
    stage::EventPump pump;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(MainPage::createScene());
        go(c.taps);
        if (c.notice) {
            UserDataNotice::install();
            UserDataNotice::request();
            driver.wait(0.1);
        }
        driver.wait(1.5);  // the records' bars grow for a second
        std::string before = scene();
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
            event.key.keysym.sym = SDLK_AC_BACK;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        EXPECT_TRUE(pump.poll()) << "the back key does not quit";
        driver.wait(0.1);
        EXPECT_TRUE(scene() == before) << "the scene changed";
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(DesktopKeysTest, SpacePlaysPausesAndResumesButNotUnderACover) {
    go({kPractice, kSectionA});
    PageShell* page = shownPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->audioPlayer, nullptr);
    for (int expected : {2, 3, 2, 3}) {
        key("space");
        EXPECT_EQ(page->audioPlayer->btnMode(), expected);
    }
    tap(menuAt());
    driver.wait(0.1);
    key("space");
    EXPECT_EQ(page->audioPlayer->btnMode(), 3) << "the menu panel's cover keeps Space from the player";
}

TEST_F(DesktopKeysTest, TabWalksTheSectionCBoxesAndSpaceTypesInOne) {
    go({kPractice, kSectionC});
    auto* page = dynamic_cast<ModeC_page*>(shownPage());
    ASSERT_NE(page, nullptr);
    std::vector<stage::ui::EditBox*> boxes;
    for (stage::Node* n : stage::automation::findAll(
             [](stage::Node* n) { return dynamic_cast<stage::ui::EditBox*>(n) != nullptr; }, page, true))
        boxes.push_back(static_cast<stage::ui::EditBox*>(n));
    ASSERT_EQ(boxes.size(), 5u);
    auto focusedTag = [&boxes]() {
        for (auto* box : boxes)
            if (box->isEditing()) return box->getTag();
        return -1;
    };
    struct Step {
        const char* key;
        int tag;
    };
    stage::Node* scroll = boxes[0]->getParent()->getParent();
    ASSERT_NE(dynamic_cast<stage::ui::ScrollView*>(scroll), nullptr);
    for (Step step :
         {Step{"tab", 0}, Step{"tab", 1}, Step{"shift+tab", 0}, Step{"shift+tab", 4}, Step{"tab", 0}}) {
        SCOPED_TRACE(step.key);
        key(step.key);
        ASSERT_EQ(focusedTag(), step.tag);
        stage::Rect window = scroll->worldBounds(), shown = boxes[step.tag]->worldBounds();
        EXPECT_TRUE(shown.minY() >= window.minY() - 0.5f && shown.maxY() <= window.maxY() + 0.5f)
            << "the focused box is scrolled into view";
    }
    driver.type("a");
    key("space");
    driver.type("b");
    EXPECT_EQ(boxes[0]->getText(), "a b");
    EXPECT_EQ(page->audioPlayer->btnMode(), 1) << "a space typed in a box leaves the player alone";
}

// Esc while typing only leaves the box, so a habit from other apps never throws the answers away.
TEST_F(DesktopKeysTest, EscapeInABoxEndsTheEditingAndASecondGoesBack) {
    go({kPractice, kSectionC});
    auto* page = dynamic_cast<ModeC_page*>(shownPage());
    ASSERT_NE(page, nullptr);
    key("tab");
    auto* box = dynamic_cast<stage::ui::EditBox*>(stage::automation::findFirst(
        [](stage::Node* n) {
            auto* b = dynamic_cast<stage::ui::EditBox*>(n);
            return b != nullptr && b->isEditing();
        },
        page, true));
    ASSERT_NE(box, nullptr);
    driver.type("heard");
    key("escape");
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(box->getText(), "heard");
    EXPECT_EQ(screenName(), "ModeC_frame");
    key("escape");
    EXPECT_EQ(screenName(), "ListVek");
}

TEST_F(DesktopKeysTest, TheWheelScrollsTheListAndTheAnsweredPageButNotUnderACover) {
    go({kPractice});
    ListVek* list = runningList();
    ASSERT_NE(list, nullptr);
    float before = list->getListView()->getInnerContainerPosition().y;
    driver.wheel(Vec2(320, 500), -3);
    float after = list->getListView()->getInnerContainerPosition().y;
    EXPECT_FLOAT_EQ(after, before + 3 * stage::ui::ScrollView::kWheelStep);
    EXPECT_EQ(screenName(), "ListVek") << "the wheel opens no row";

    tap(kSectionA);
    driver.wait(0.1);
    tap(Vec2(320, 570));  // an answer: the page grows its transcript and analysis
    driver.wait(0.1);
    auto* scroll = dynamic_cast<stage::ui::ScrollView*>(stage::automation::findFirst(
        [](stage::Node* n) { return dynamic_cast<stage::ui::ScrollView*>(n) != nullptr; }, shownPage()));
    ASSERT_NE(scroll, nullptr);
    before = scroll->getInnerContainerPosition().y;
    driver.wheel(Vec2(320, 500), -2);
    EXPECT_GT(scroll->getInnerContainerPosition().y, before);

    before = scroll->getInnerContainerPosition().y;
    tap(menuAt());
    driver.wait(0.1);
    driver.wheel(Vec2(320, 500), 2);
    EXPECT_FLOAT_EQ(scroll->getInnerContainerPosition().y, before) << "the menu's cover stops the wheel";
}
