// The test frame on the real app and question bank: which items the draws show for a seed, what
// "Tip" says after each draw, how r = 1.0 and short lists are held, the menu panel and counting.
#include "test/TestFrame.h"

#include <algorithm>
#include <filesystem>

#include "audio/TestAssets.h"
#include "bank/BankDbBuilder.h"
#include "bank/GrownBank.h"
#include "bank/ScoreCounters.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "pages/IntensivePanel.h"
#include "pages/ModeA_page.h"
#include "pages/ModeB_page.h"
#include "pages/PageShell.h"
#include "platform/AudioEngine.h"
#include "shell/Tags.h"
#include "shell/TipManage.h"
#include "test/TestList.h"
#include "testmode/TestModeFixture.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using stage::automation::centreOf;
using stage::automation::findAll;
using stage::automation::findText;

namespace {

// Seeds whose second or third generator value is one of the 64 that give exactly 1.0.
constexpr long kPaperValueIsOne = 990743552;
// In Modes A and B this seed drives the item index to 5 or 2, one past the end of the list; in the
// random test it gives a section index outside the three sections.
constexpr long kThirdValueIsOne = 514906015;

// Compares the app with draws predicted by a DrawReplica. The replica has to start from the seed
// the app was launched with and be advanced once for every draw the app makes, or the two run
// apart.
class TestFrameTest : public TestModeFixture {
protected:
    // The item is recognised by its audio file. Title and section name are checked separately
    // because the random test keeps its own title while the section name follows the draw.
    void expectShows(const ExpectedDraw& draw, const std::string& title) {
        TestFrame* frame = screenAs<TestFrame>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getTitleLabel()->getString(), title);
        EXPECT_EQ(frame->getSectionName(), std::string("Section ") + draw.section);
        EXPECT_EQ(shownAudio(), expectedAudio(draw))
            << "paper " << draw.paper << ", item " << draw.item << " of Section " << draw.section;
    }

    // The direction panel's title and text, closed again with "I see.".
    std::pair<std::string, std::string> readTip() {
        tapText("Tip");
        TestFrame* frame = screenAs<TestFrame>();
        // A null frame gives a null panel, so the early return below also protects the later uses
        // of the frame. EXPECT is used because the function returns a value.
        stage::Node* panel = frame ? frame->getChildByTag(tagOf(Tag::DirectionPanel)) : nullptr;
        EXPECT_NE(panel, nullptr);
        std::pair<std::string, std::string> shown;
        if (!panel) return shown;
        std::vector<stage::Node*> labels =
            findAll([](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; }, panel);
        EXPECT_EQ(labels.size(), 3u) << "title, directions and the button's caption";
        // Relies on the order in which the labels are found: title first, then directions, then
        // the button's caption.
        if (labels.size() >= 2)
            shown = {static_cast<stage::Label*>(labels[0])->getString(),
                     static_cast<stage::Label*>(labels[1])->getString()};
        tapText("I see.");
        // Panel and cover must both be gone, as a cover left behind would swallow the taps that
        // follow.
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr);
        EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
        return shown;
    }
};

struct ModeCase {
    Mode mode;
    const char* title;
    long seed;
};

TEST_F(TestFrameTest, EachModeAndRetryShowTheItemsTheGeneratorDraws) {
    const ModeCase cases[] = {
        {Mode::A, "Section A Test", 7},      {Mode::A, "Section A Test", 20141},
        {Mode::B, "Section B Test", 7},      {Mode::B, "Section B Test", 99},
        {Mode::C, "Section C Test", 7},      {Mode::Random, "Random Test", 7},
        {Mode::Random, "Random Test", 4242},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.title) + ", seed " + std::to_string(c.seed));
        DrawReplica replica(c.seed);
        launch(c.seed);
        openTest(c.mode);
        // Draw 0 is made when the test opens, and the retry at the end of each round makes the
        // next one. The replica takes its values in the same order, so a mismatch in one round
        // would usually spoil the later ones too.
        for (int draw = 0; draw < 4; ++draw) {
            SCOPED_TRACE("draw " + std::to_string(draw));
            ExpectedDraw expected = replicateDraw(replica, c.mode);
            // Section 0 stands for a random draw that picked no section; no item could be compared
            // then.
            ASSERT_NE(expected.section, 0) << "pick a seed without the random test's error path";
            expectShows(expected, c.title);
            retry();
        }
        // Called by hand so that the next case can launch afresh. GoogleTest calls it once more at
        // the end, so it must bear being run twice.
        TearDown();
    }
}

// A seed whose random test draws Section B first and Section C on the first Retry.
long seedForBThenC() {
    // Each seed gets a new replica, and both calls advance the same one, so the second gives the
    // draw after Retry. When the first isn't Section B, && skips the second. The result is -1 if
    // no seed fits, which callers can tell by its sign.
    for (long seed = 1; seed < 10000; ++seed) {
        DrawReplica replica(seed);
        if (replicateDraw(replica, Mode::Random).section == 'B' &&
            replicateDraw(replica, Mode::Random).section == 'C')
            return seed;
    }
    return -1;
}

TEST_F(TestFrameTest, TipShowsTheSectionOfTheItemNowDrawn) {
    const long seed = seedForBThenC();
    ASSERT_GT(seed, 0);
    launch(seed);
    openTest(Mode::Random);
    EXPECT_EQ(readTip(), std::make_pair(std::string("Section B"), TipManage::TipB()));
    // A tip kept from the first draw would still show Section B after this, while the title stays
    // the same throughout.
    retry();
    EXPECT_EQ(readTip(), std::make_pair(std::string("Section C"), TipManage::TipC()));
    EXPECT_EQ(screenAs<TestFrame>()->getTitleLabel()->getString(), "Random Test");
}

TEST_F(TestFrameTest, AValueOfOneIsHeldInsideTheCatalogueAndTheLists) {
    {
        SCOPED_TRACE("paper index 10");
        // The capture starts before the launch so that it holds what the first draw logs.
        stage::LogCapture log;
        launch(kPaperValueIsOne);
        openTest(Mode::A);
        DrawReplica replica(kPaperValueIsOne);
        ExpectedDraw draw = replicateDraw(replica, Mode::A);
        // The replica reports the raw index: 1.0 times 10 papers is 10, while the last valid index
        // is 9. The frame must show paper 9 and log that it did so.
        ASSERT_EQ(draw.paper, 10);
        expectShows(draw, "Section A Test");
        EXPECT_EQ(shownAudio().rfind("200912a", 0), 0u) << "the last paper of the catalogue";
        EXPECT_TRUE(log.contains(
            "TestFrame: paper index 10 lies past the 10 of the catalogue; the last one is drawn"));
        TearDown();
    }
    for (Mode mode : {Mode::A, Mode::B}) {
        SCOPED_TRACE(mode == Mode::A ? "question index 5" : "conversation index 2");
        stage::LogCapture log;
        launch(kThirdValueIsOne);
        openTest(mode);
        DrawReplica replica(kThirdValueIsOne);
        ExpectedDraw draw = replicateDraw(replica, mode);
        // Raw indices again: 5 in a list of five questions, 2 in a list of two conversations. The
        // last entry is shown in each case.
        ASSERT_EQ(draw.item, mode == Mode::A ? 5 : 2);
        expectShows(draw, mode == Mode::A ? "Section A Test" : "Section B Test");
        const std::string held = mode == Mode::A ? "Section A question index 5 lies past the 5"
                                                 : "Section B conversation index 2 lies past the 2";
        // Exactly one line, so the index is held and reported once for the draw.
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [&](const std::string& l) { return l.find(held) != std::string::npos; }),
                  1);
        TearDown();
    }
}

TEST_F(TestFrameTest, ASectionIndexOfThreeShowsNothingUntilTheNextDraw) {
    stage::LogCapture log;
    launch(kThirdValueIsOne);
    openTest(Mode::Random);
    EXPECT_EQ(log.count("RANDOM ERROR"), 1);
    TestFrame* frame = screenAs<TestFrame>();
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Page)), nullptr);
    EXPECT_NE(findText("Loading..."), nullptr);
    EXPECT_EQ(frame->getTitleLabel()->getString(), "Random Test");
    // The panel still opens with its three labels, but with no section drawn its title and
    // directions are empty.
    EXPECT_EQ(readTip(), std::make_pair(std::string(), std::string()));

    DrawReplica replica(kThirdValueIsOne);
    // The result is dropped on purpose: this steps the replica over the failed draw, so that the
    // next call matches the one Retry makes.
    replicateDraw(replica, Mode::Random);
    ExpectedDraw next = replicateDraw(replica, Mode::Random);
    retry();
    ASSERT_NE(next.section, 0);
    expectShows(next, "Random Test");
}

TEST_F(TestFrameTest, TheMenuPanelIsBuiltOnceAndEachOpeningHasAFreshCover) {
    launch(7);
    openTest(Mode::C);
    TestFrame* frame = screenAs<TestFrame>();
    tapText("Menu");
    stage::Node* panel = frame->getChildByTag(tagOf(Tag::MenuPanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);
    tapText("Cancel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Cover)), nullptr);

    tapText("Menu");
    // The same pointer shows that Cancel only hid the panel, whereas the cover was removed and has
    // to be made again for this opening.
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::MenuPanel)), panel);
    EXPECT_TRUE(panel->isVisible());
    tapText("Tip");
    EXPECT_EQ(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr)
        << "the cover keeps the frame's buttons from reacting";
    tapText("Cancel");

    tapText("Tip");
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::DirectionPanel)), nullptr) << "the buttons respond again";
    tapText("I see.");

    // Back replaces the screen with the list, so the frame and panel pointers are not used after
    // it.
    tapText("Menu");
    tapText("Back");
    EXPECT_EQ(screenAs<TestFrame>(), nullptr);
    EXPECT_NE(
        stage::automation::findFirst([](stage::Node* n) { return dynamic_cast<TestList*>(n) != nullptr; }),
        nullptr);
}

TEST_F(TestFrameTest, RetryAndBackStopTheListeningAudioOfThePageTheyRemove) {
    launch(7);
    openTest(Mode::B);
    // Retry has to come first, since Back leaves the test frame. Frame and page are looked up in
    // each round because Retry puts a new page in place of the old one.
    for (const char* entry : {"Retry", "Back"}) {
        SCOPED_TRACE(entry);
        TestFrame* frame = screenAs<TestFrame>();
        ASSERT_NE(frame, nullptr);
        auto* page = dynamic_cast<PageShell*>(frame->getChildByTag(tagOf(Tag::Page)));
        ASSERT_NE(page, nullptr);
        page->audioPlayer->callback_play(nullptr);
        ASSERT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
        tapText("Menu");
        tapText(entry);
        // The state is asked of the engine, as the page and its player have been removed by now.
        EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Stopped);
    }
}

// The enabled option buttons of a page, by tag (Section B: 4 × question + option).
std::vector<stage::ui::Button*> optionButtons(stage::Node* page) {
    std::vector<stage::ui::Button*> buttons;
    for (stage::Node* n : findAll([](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n); }, page)) {
        auto* button = static_cast<stage::ui::Button*>(n);
        // Buttons with a caption and disabled ones are passed over, which leaves the options that
        // can still be picked.
        if (button->getTitleText().empty() && button->isEnabled()) buttons.push_back(button);
    }
    // With the buttons in tag order, the index equals 4 × question + option, so callers can find
    // option A of question q at 4 * q.
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->getTag() < b->getTag(); });
    return buttons;
}

TEST_F(TestFrameTest, AnswersOnTestPagesReachTheCounters) {
    // One replica serves both sections: the app isn't relaunched in between, so Section B's draw
    // continues from the values Section A's has used up.
    DrawReplica replica(7);
    launch(7);
    openTest(Mode::A);
    auto question = drawnQuestion(replicateDraw(replica, Mode::A));
    ASSERT_NE(question, nullptr);
    auto* page = dynamic_cast<ModeA_page*>(screenAs<TestFrame>()->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    std::vector<stage::ui::Button*> options = optionButtons(page);
    ASSERT_EQ(options.size(), 4u);
    driver.tap(centreOf(options[0]));
    ScoreCounters::Counts counts = ScoreCounters::read();
    EXPECT_EQ(counts.doA, 1);
    // Answers are numbered from 1, so the first option is right exactly when the answer is 1.
    EXPECT_EQ(counts.rightA, question->answer == 1 ? 1 : 0);

    tapText("Menu");
    tapText("Back");
    tapText("Section B");
    auto conversation = drawnConversation(replicateDraw(replica, Mode::B));
    ASSERT_NE(conversation, nullptr);
    auto* pageB = dynamic_cast<ModeB_page*>(screenAs<TestFrame>()->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(pageB, nullptr);
    std::vector<stage::ui::Button*> buttonsB = optionButtons(pageB);
    // Four options for each question; the indexing by 4 * q below depends on it.
    ASSERT_EQ(buttonsB.size(), 4 * conversation->answers.size());
    // Option A of every question; the rows further down lie outside the scroll view's window, so the
    // picks go to the page's handler as the buttons would send them.
    int expectedRight = 0;
    for (size_t q = 0; q < conversation->answers.size(); ++q) {
        // Only a finished touch is sent. For the third question, q = 2, this is button 8, its
        // option A.
        pageB->touchEvent(buttonsB[4 * q], stage::ui::Widget::TouchEventType::ENDED);
        expectedRight += conversation->answers[q] == 1;
    }
    counts = ScoreCounters::read();
    // Each question was answered once, so the number done equals the number of questions, right or
    // wrong.
    EXPECT_EQ(counts.doB, static_cast<int>(conversation->answers.size()));
    EXPECT_EQ(counts.rightB, expectedRight);
    EXPECT_EQ(counts.doA, 1) << "Section B answers leave Section A alone";
}

TEST_F(TestFrameTest, LeavingTheForegroundPausesTheTestPage) {
    launch(7);
    openTest(Mode::B);
    auto* page = dynamic_cast<PageShell*>(screenAs<TestFrame>()->getChildByTag(tagOf(Tag::Page)));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->audioPlayer, nullptr);
    page->audioPlayer->callback_play(nullptr);
    // Mode 2 is the button while the audio plays; 3, checked below, is the button while it is
    // paused.
    ASSERT_EQ(page->audioPlayer->btnMode(), 2);
    driver.background();
    EXPECT_EQ(page->audioPlayer->btnMode(), 3);
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Paused);
    driver.foreground();
    // Runs a frame so that a resume on return would show.
    driver.frames(1);
    EXPECT_EQ(page->audioPlayer->btnMode(), 3) << "coming back leaves it paused";
    // Pausing again must leave the page paused and not switch it back to playing.
    pauseTestFrame(director());
    EXPECT_EQ(page->audioPlayer->btnMode(), 3);
}

// A bank whose papers all hold three Section A questions and one conversation, but 200912 none
// (it holds only a Section C passage, so it is still one of the papers the catalogue lists).
std::string shortBankSql() {
    std::string sql;
    int id = 1;
    // These nine papers take catalogue indices 0 to 8 and 200912 takes index 9, which is what the
    // paper ranges in the test below rely on.
    for (int paper : {201406, 201312, 201306, 201212, 201206, 201112, 201106, 201012, 201006}) {
        // The id runs on across papers, so the questions get 1 to 27. After the inner loop it is
        // already the next paper's first question id; a conversation uses that number as well,
        // which doesn't clash because it goes into other tables. The first conversation has id 4.
        for (int no = 1; no <= 3; ++no, ++id)
            sql += "insert into zarnik values(" + std::to_string(id) + "," + std::to_string(paper) +
                   ",'a','b','c','d',1,'t','x'," + std::to_string(paper) + "," + std::to_string(no) + "," +
                   std::to_string(no) + ");";
        sql += "insert into zarnikSectionB_origin values(" + std::to_string(id) + "," +
               std::to_string(paper) + ",1,'t','x'," + std::to_string(paper) + ");";
        sql += "insert into zarnikSectionB values(" + std::to_string(id) + "," + std::to_string(paper) +
               ",'a','b','c','d',1,1,1);";
    }
    sql += "insert into zarnikSectionC_origin values(1,200912,'t','x',200912);";
    return sql;
}

// A seed whose first draw in `mode` lands on paper `paper` (over 10) with an item of at least `item`.
long seedFor(Mode mode, int paperFrom, int paperTo, int item) {
    // The item is the raw index before it is held to the list, so asking for at least 3 finds a
    // seed that points past a list of three questions. Returns -1 when no seed fits.
    for (long seed = 1; seed < 100000; ++seed) {
        DrawReplica replica(seed);
        ExpectedDraw d = replicateDraw(replica, mode);
        if (d.paper >= paperFrom && d.paper <= paperTo && d.item >= item) return seed;
    }
    return -1;
}

TEST_F(TestFrameTest, ShortListsAreHeldAndAnEmptyOneKeepsTheLoadingLayer) {
    TestAssets assets;
    // An empty string means the bank was built; otherwise the assertion prints the text returned.
    ASSERT_EQ(bankdb::build(assets.path("english.sqlite"), shortBankSql()), "");
    assets.writeImage("p100.png", 100, 100);
    struct Case {
        Mode mode;
        int paperFrom, paperTo, item;
        std::string audio;  // empty: no page
    } cases[] = {
        {Mode::A, 0, 8, 3, "a3.mp3"},
        {Mode::B, 0, 8, 1, "B1.mp3"},
        {Mode::A, 9, 9, 0, ""},
        {Mode::B, 9, 9, 0, ""},
    };
    // With three questions a drawn index of 3 or more must end at the last, "a3.mp3"; with one
    // conversation an index of 1 must end at "B1.mp3". Paper 9 has neither, so any index leaves
    // the loading layer.
    for (const Case& c : cases) {
        const long seed = seedFor(c.mode, c.paperFrom, c.paperTo, c.item);
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_GT(seed, 0);
        launch(seed, assets.dir());
        openTest(c.mode);
        TestFrame* frame = screenAs<TestFrame>();
        if (c.audio.empty()) {
            EXPECT_EQ(frame->getChildByTag(tagOf(Tag::Page)), nullptr);
            EXPECT_NE(findText("Loading..."), nullptr);
        } else {
            const std::string shown = shownAudio();
            // Only the end of the name is compared, because the seed found decides which of the
            // nine papers it begins with.
            EXPECT_EQ(shown.substr(shown.size() - c.audio.size()), c.audio) << shown;
        }
        TearDown();
    }
}

TEST_F(TestFrameTest, Screenshots) {
    for (Mode mode : {Mode::A, Mode::B, Mode::C}) {
        launch(7);
        openTest(mode);
        const char* names[] = {"test_frame_a", "test_frame_b", "test_frame_c"};
        driver.frames(2);
        // The mode's number picks the file name, so A, B and C must keep the values 0, 1 and 2.
        EXPECT_TRUE(driver.shot(shotPath(names[static_cast<int>(mode)])));
        if (mode == Mode::B) {
            tapText("Tip");
            EXPECT_TRUE(driver.shot(shotPath("test_frame_tip")));
            // The tip has to be closed first, or its cover would keep "Menu" from reacting.
            tapText("I see.");
            tapText("Menu");
            EXPECT_TRUE(driver.shot(shotPath("test_frame_menu")));
        }
        TearDown();
    }
    launch(seedForBThenC());
    openTest(Mode::Random);
    retry();
    tapText("Tip");
    EXPECT_TRUE(driver.shot(shotPath("random_test_tip_after_retry")));
}

// With a bank of 1,000 papers the daily draw reaches every one of them, down to the last.
TEST_F(TestFrameTest, TheDrawPicksOverEveryPaperOfALargeBank) {
    // The ranges below start at index 10 or higher, so a draw limited to the usual ten papers, 0
    // to 9, could not land in them. Together they span the rest of the bank, one mode for each
    // stretch.
    constexpr int kPapers = 1000;
    const std::string grown = (std::filesystem::temp_directory_path() / "quorvel-draw-1000").string();
    ASSERT_EQ(bankdb::grow(QUORVEL_ASSETS_DIR, grown, kPapers), "");
    struct Case {
        Mode mode;
        const char* title;
        int paperFrom, paperTo;
    } cases[] = {
        {Mode::A, "Section A Test", 10, 499},
        {Mode::B, "Section B Test", 500, 989},
        {Mode::C, "Section C Test", 990, kPapers - 1},
    };
    for (const Case& c : cases) {
        long seed = 1;
        ExpectedDraw draw;
        for (; seed < 100000; ++seed) {
            DrawReplica replica(seed);
            // The paper count must match the grown bank, since the generator value is scaled by
            // it.
            draw = replicateDraw(replica, c.mode, kPapers);
            if (draw.paper >= c.paperFrom && draw.paper <= c.paperTo) break;
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", paper " + std::to_string(draw.paper));
        launch(seed, grown);
        // Makes sure the app has loaded the grown bank before its draw is compared.
        ASSERT_EQ(TestSet::getTestSetNum(), kPapers);
        openTest(c.mode);
        expectShows(draw, c.title);
        // A check that doesn't rest on the expected audio name: the file shown must begin with the
        // id of the paper at the drawn index.
        const std::string id = std::to_string(TestSet::getTests()[draw.paper].id);
        EXPECT_EQ(shownAudio().rfind(id, 0), 0u) << shownAudio() << " comes from paper " << id;
        TearDown();
    }
    // The folder goes only after the last app reading from it has been torn down.
    std::filesystem::remove_all(grown);
}

// A drawn Section A question, answered: "逐句精听" opens the panel over the test frame, and closing it
// leaves the frame, the marked page and the counters as they were.
TEST_F(TestFrameTest, AnAnsweredTestPageOpensTheIntensiveListeningPanelOverTheFrame) {
    launch(1);
    openTest(Mode::A);
    TestFrame* frame = screenAs<TestFrame>();
    ASSERT_NE(frame, nullptr);
    stage::Node* page = frame->getChildByTag(tagOf(Tag::Page));
    ASSERT_NE(page, nullptr);
    // Tag 0 is the first option; any answer will do, as the test needs only an answered page.
    auto* option = dynamic_cast<stage::ui::Button*>(stage::automation::findFirst(
        [](stage::Node* n) { return dynamic_cast<stage::ui::Button*>(n) && n->getTag() == 0; }, page));
    ASSERT_NE(option, nullptr);
    driver.tap(centreOf(option));
    driver.frames(1);
    // Taken after the answer, so that the comparison at the end covers the drill alone.
    const ScoreCounters::Counts counted = ScoreCounters::read();
    EXPECT_EQ(counted.doA, 1);
    stage::Node* study = findText("逐句精听", page);
    ASSERT_NE(study, nullptr) << "the test page offers the drill too";
    // The caption sits in the scroll view's inner container, hence two steps up.
    auto* scroll = dynamic_cast<stage::ui::ScrollView*>(study->getParent()->getParent());
    ASSERT_NE(scroll, nullptr);
    float window = scroll->getContentSize().height;
    // Places the caption at mid-window, then holds the offset within the scroll range. With a
    // window of 600 and an inner height of 1000 the range is -400 to 0: a caption at 500 gives
    // -200, one at 100 gives 200 and is held at 0, one at 900 gives -600 and is held at -400.
    // std::clamp needs the lower bound not to exceed the upper, so the inner container must be at
    // least as tall as the window.
    float y = window / 2 - study->getPositionY();
    scroll->setInnerContainerPosition(
        stage::Vec2(0, std::clamp(y, window - scroll->getInnerContainerSize().height, 0.0f)));
    driver.frames(1);
    // Dumped after scrolling, so that the new scroll position is in both dumps and only the
    // panel's effect could make them differ.
    const std::string before = driver.dump();
    driver.tap(centreOf(study));
    driver.frames(1);
    IntensivePanel* panel = IntensivePanel::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), frame);
    EXPECT_NE(frame->getChildByTag(tagOf(Tag::StudyCover)), nullptr);
    tapText("关闭");
    EXPECT_EQ(IntensivePanel::current(), nullptr);
    const std::string after = driver.dump();
    // Compares from the scene onwards; what the dump puts before it is free to change.
    EXPECT_EQ(after.substr(after.find("\"scene\"")), before.substr(before.find("\"scene\"")));
    EXPECT_EQ(ScoreCounters::read().doA, counted.doA) << "the drill counts nothing";
}

}  // namespace
