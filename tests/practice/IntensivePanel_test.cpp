// The intensive-listening panel through the running app: opened from an answered Section B page, it
// plays from a tapped sentence, repeats one, changes speed while playing, seeks by its bar, hides
// the sentences for dictation, pauses in the background, and closing it leaves the page as it was.
#include "pages/IntensivePanel.h"

#include <SDL.h>

#include <filesystem>
#include <functional>

#include "automation/JsonReader.h"
#include "main/AppDelegate.h"
#include "pages/AudioPlayer.h"
#include "pages/CuedAssets.h"
#include "pages/PageShell.h"
#include "platform/AudioEngine.h"
#include "practice/ModeB_frame.h"
#include "practice/PracticeFixture.h"
#include "render/Renderer.h"
#include "scene/Sprite.h"

namespace {

namespace fs = std::filesystem;
using stage::Vec2;
using stage::automation::centreOf;
using stage::automation::findText;

constexpr int kPaper = 201312;
const char kCued[] = "201312B1";    // the first conversation: its cues as built, or written here
const char kUncued[] = "201312B2";  // the second one: no cues

class IntensivePanelTest : public PracticeFixture {
protected:
    static void SetUpTestSuite() { assets_ = cued::makeAssets("practice", {kCued}, {kUncued}); }
    static void TearDownTestSuite() { fs::remove_all(assets_); }
    IntensivePanelTest() { assetsDir = assets_; }

    stage::Node* frame() const { return director()->getRunningChildByTag(tagOf(Tag::SceneB)); }
    PageShell* page() const {
        stage::Node* f = frame();
        return f ? dynamic_cast<PageShell*>(f->getChildByTag(tagOf(Tag::Page))) : nullptr;
    }
    // Picks option A of every question; the last pick reveals the transcript block.
    void answerAll() {
        for (int tag = 0; stage::ui::Button* b = option(page(), tag); tag += 4) {
            ASSERT_TRUE(bringIntoView(b));
            tap(b);
        }
    }
    stage::Node* studyButtonLabel() const { return findText("逐句精听", page()); }
    IntensivePanel* openPanel() {
        show(ModeB_frame::createScene(kPaper));
        answerAll();
        stage::Node* label = studyButtonLabel();
        EXPECT_NE(label, nullptr) << "the answered page offers the drill";
        if (!label || !bringIntoView(label)) return nullptr;
        tap(label);
        return IntensivePanel::current();
    }
    void tapControl(IntensivePanel* panel, const std::string& title) {
        stage::Node* label = findText(title, panel);
        ASSERT_NE(label, nullptr) << title;
        tap(label);
    }

    testjson::Value dump() const { return testjson::parse(driver.dump()); }
    double position() const { return dump()["audio"]["position"].number; }
    // The "cue" of every highlighted row in the dump.
    static void selectedCues(const testjson::Value& node, std::vector<int>& out) {
        if (node.has("cue") && node.has("selected") && node["selected"].boolean)
            out.push_back(static_cast<int>(node["cue"].number));
        if (node.has("children"))
            for (const testjson::Value& child : node["children"].items) selectedCues(child, out);
    }
    std::vector<int> highlightedInDump() const {
        std::vector<int> out;
        selectedCues(dump()["scene"], out);
        return out;
    }
    static double startOf(IntensivePanel* panel, long i) { return panel->cue(i).startMs / 1000.0; }
    static double endOf(IntensivePanel* panel, long i) { return panel->cue(i).endMs / 1000.0; }

    static inline std::string assets_;
};

TEST_F(IntensivePanelTest, OpensOverThePageWithThePlayerPausedAndClosesWithItsPlaceKept) {
    show(ModeB_frame::createScene(kPaper));
    AudioPlayer* player = page()->audioPlayer;
    ASSERT_NE(player, nullptr);
    tap(centreOf(player->getPlayItem()));
    driver.wait(1);
    ASSERT_EQ(player->btnMode(), 2);
    EXPECT_EQ(studyButtonLabel(), nullptr) << "no drill before the answer is shown";
    answerAll();
    stage::Node* label = studyButtonLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(bringIntoView(label));
    tap(label);
    IntensivePanel* panel = IntensivePanel::current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(player->btnMode(), 3) << "the page's player is paused under the panel, by its own pause";
    int32_t elapsed = player->getElapsedMs();
    EXPECT_GE(elapsed, 1000);
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Stopped);
    stage::Node* cover = frame()->getChildByTag(tagOf(Tag::StudyCover));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), 200);
    EXPECT_EQ(panel->getParent(), frame());
    EXPECT_EQ(panel->getTag(), tagOf(Tag::StudyPanel));
    EXPECT_EQ(tagOf(Tag::StudyCover), 201);
    EXPECT_EQ(tagOf(Tag::StudyPanel), 202);
    EXPECT_EQ(panel->getLocalZOrder(), 201);
    EXPECT_NE(page(), nullptr) << "the page stays on the stage";
    EXPECT_EQ(panel->getList()->getItems().size(), panel->cueCount());
    // The cover takes the touches meant for the page below: "Next" does nothing.
    tap(nextAt());
    EXPECT_EQ(IntensivePanel::current(), panel);

    // The panel plays elsewhere in the file; closing it puts the page's file back, paused where the
    // player was, and the player's resume goes on from there.
    tap(panel->getList()->getItem(1));
    driver.wait(1);
    tapControl(panel, "关闭");
    ASSERT_EQ(IntensivePanel::current(), nullptr);
    testjson::Value d = dump();
    EXPECT_EQ(d["audio"]["state"].text, "paused");
    EXPECT_EQ(d["audio"]["music"].text, player->getFileName());
    EXPECT_NEAR(d["audio"]["position"].number, elapsed / 1000.0, 0.05);
    EXPECT_EQ(player->btnMode(), 3);
    EXPECT_EQ(player->getElapsedMs(), elapsed) << "the player's own clock is as it was";
    tap(centreOf(player->getResumeItem()));
    driver.wait(2);
    EXPECT_EQ(dump()["audio"]["state"].text, "playing");
    EXPECT_NEAR(position(), elapsed / 1000.0 + 2, 0.1);
}

TEST_F(IntensivePanelTest, DrillsOneSentenceAtAChosenSpeedAndSeeksByTheBar) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->cueCount(), 3u);
    tap(panel->getList()->getItem(2));
    EXPECT_NEAR(position(), startOf(panel, 2), 0.1) << "the third row plays from its sentence's start";
    EXPECT_EQ(dump()["audio"]["state"].text, "playing");
    EXPECT_EQ(highlightedInDump(), (std::vector<int>{panel->cue(2).seq}));

    // At 0.75× the position moves 0.75 s per second of clock, switched while playing.
    tapControl(panel, "0.75×");
    EXPECT_EQ(dump()["audio"]["speed"].number, 0.75);
    double before = position();
    driver.wait(2);
    EXPECT_NEAR(position() - before, 1.5, 0.05);
    tapControl(panel, "1.0×");

    // With the loop on, the end of the sentence brings its start back, and again. (The waits start
    // near the end, through the same seek the bar uses, to keep the clock short.)
    tapControl(panel, "单句循环");
    ASSERT_TRUE(panel->isLooping());
    double start = startOf(panel, 2), end = endOf(panel, 2);
    for (int round = 0; round < 2; ++round) {
        panel->seekTo(end - 0.4);
        driver.wait(0.7);
        EXPECT_GE(position(), start) << round;
        EXPECT_LT(position(), start + 0.5) << round;
        EXPECT_EQ(highlightedInDump(), (std::vector<int>{panel->cue(2).seq})) << round;
    }
    tapControl(panel, "单句循环");
    panel->seekTo(end - 0.4);
    driver.wait(startOf(panel, 3) - position() + 0.3);
    EXPECT_GT(position(), end) << "without the loop the file plays on";
    EXPECT_EQ(panel->highlighted(), 3L) << "the next sentence is highlighted as it is heard";

    // A drag along the bar seeks to the place under the finger.
    stage::Node* bar = stage::automation::findFirst(
        [](stage::Node* n) { return std::string(n->typeName()) == "ProgressBar"; }, panel);
    ASSERT_NE(bar, nullptr);
    Vec2 origin = bar->convertToWorldSpace(Vec2(0, 0));
    float width = bar->getContentSize().width;
    driver.drag(Vec2(origin.x + width * 0.1f, origin.y), Vec2(origin.x + width * 0.5f, origin.y), 5);
    EXPECT_NEAR(position(), 0.5 * panel->duration(), 0.2);
    long expected = -1;
    for (size_t i = 0; i < panel->cueCount(); ++i)
        if (startOf(panel, static_cast<long>(i)) <= position()) expected = static_cast<long>(i);
    EXPECT_EQ(panel->highlighted(), expected);
    ASSERT_GE(expected, 0);
    stage::Rect window = panel->getList()->worldBounds();
    stage::Rect row = panel->getList()->getItem(expected)->worldBounds();
    EXPECT_TRUE(row.minY() >= window.minY() - 0.5f && row.maxY() <= window.maxY() + 0.5f)
        << "the sentence heard is kept in view";

    // Previous and next step by one sentence.
    tapControl(panel, "下一句");
    EXPECT_NEAR(position(), startOf(panel, expected + 1), 0.1);
    tapControl(panel, "上一句");
    tapControl(panel, "上一句");
    EXPECT_NEAR(position(), startOf(panel, expected - 1), 0.1);
}

TEST_F(IntensivePanelTest, ClosingLeavesThePageExactlyAsItWas) {
    show(ModeB_frame::createScene(kPaper));
    answerAll();
    stage::Node* label = studyButtonLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(bringIntoView(label));
    std::string pageBefore = driver.dump();
    tap(label);
    IntensivePanel* panel = IntensivePanel::current();
    ASSERT_NE(panel, nullptr);
    tap(panel->getList()->getItem(1));
    tapControl(panel, "1.25×");
    driver.wait(1);
    tapControl(panel, "关闭");
    driver.frames(1);
    EXPECT_EQ(IntensivePanel::current(), nullptr);
    EXPECT_EQ(frame()->getChildByTag(tagOf(Tag::StudyCover)), nullptr);
    EXPECT_EQ(frame()->getChildByTag(tagOf(Tag::StudyPanel)), nullptr);
    testjson::Value audio = dump()["audio"];
    EXPECT_EQ(audio["state"].text, "stopped");
    EXPECT_EQ(audio["speed"].number, 1);
    // Marks, answers, scroll position, player: the scene is the one before the panel opened.
    std::string pageAfter = driver.dump();
    auto scene = [](const std::string& d) { return d.substr(d.find("\"scene\"")); };
    EXPECT_EQ(scene(pageAfter), scene(pageBefore));
    EXPECT_EQ(page()->audioPlayer->btnMode(), 1);
}

TEST_F(IntensivePanelTest, DictationHidesEachSentenceUntilItsRowIsTappedTwice) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const std::string sentence = panel->cue(0).text;
    ASSERT_NE(findText(sentence, panel), nullptr);
    tapControl(panel, "听写");
    EXPECT_EQ(findText(sentence, panel), nullptr) << "every sentence is hidden";
    tap(panel->getList()->getItem(0));
    EXPECT_EQ(findText(sentence, panel), nullptr) << "one tap plays it, still hidden";
    EXPECT_NEAR(position(), startOf(panel, 0), 0.1);
    tap(panel->getList()->getItem(0));
    EXPECT_NE(findText(sentence, panel), nullptr) << "the second tap shows it";
    EXPECT_EQ(findText(panel->cue(1).text, panel), nullptr) << "the others stay hidden";
    tapControl(panel, "听写");
    EXPECT_NE(findText(panel->cue(1).text, panel), nullptr);
}

TEST_F(IntensivePanelTest, TheBackgroundPausesItsAudio) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    tap(panel->getList()->getItem(0));
    ASSERT_EQ(dump()["audio"]["state"].text, "playing");
    driver.background();
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Paused);
    driver.foreground();
    driver.frames(1);
    EXPECT_EQ(IntensivePanel::current(), panel) << "the panel is still open, its audio paused";
    tapControl(panel, "播放");
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
}

TEST_F(IntensivePanelTest, LeavingTheScreenWithThePanelOpenLeavesNormalSpeedAndSilence) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    tap(panel->getList()->getItem(0));
    tapControl(panel, "1.25×");
    show(ListVek::createScene());
    driver.frames(1);
    EXPECT_EQ(IntensivePanel::current(), nullptr);
    testjson::Value audio = dump()["audio"];
    EXPECT_EQ(audio["state"].text, "stopped");
    EXPECT_EQ(audio["speed"].number, 1);
}

TEST_F(IntensivePanelTest, AnItemWithoutCuesOffersNoDrill) {
    show(ModeB_frame::createScene(kPaper));
    tap(nextAt());
    answerAll();
    EXPECT_NE(findText("听力原文", page()), nullptr);
    EXPECT_EQ(studyButtonLabel(), nullptr);
}

}  // namespace

namespace {

stage::Node* progressBarOf(IntensivePanel* panel) {
    for (stage::Node* child : panel->getChildren())
        if (std::string(child->typeName()) == "ProgressBar") return child;
    return nullptr;
}

// The point of the bar at `fraction` of its length, in design points.
Vec2 barPoint(stage::Node* bar, double fraction) {
    Vec2 origin = bar->convertToWorldSpace(Vec2(0, 0));
    return Vec2(origin.x + static_cast<float>(fraction) * bar->getContentSize().width, origin.y);
}

}  // namespace

// The bar goes anywhere in the file, back before where playing last started and on, playing or
// paused; the end of the file leaves nothing highlighted and play starts again from the beginning.
TEST_F(IntensivePanelTest, TheBarSeeksBothWaysAndTheEndStartsOver) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    stage::Node* bar = progressBarOf(panel);
    ASSERT_NE(bar, nullptr);
    long last = static_cast<long>(panel->cueCount()) - 1;
    ASSERT_GE(last, 2);
    tap(panel->getList()->getItem(2));
    double length = panel->duration();
    ASSERT_GT(length, 5);
    struct Seek {
        double fraction;
        bool paused;
    };
    for (Seek c : {Seek{0.1, false}, Seek{0.8, false}, Seek{0.05, true}, Seek{0.6, true}}) {
        if (c.paused && dump()["audio"]["state"].text == "playing") tapControl(panel, "暂停");
        tap(barPoint(bar, c.fraction));
        EXPECT_NEAR(position(), c.fraction * length, 0.15) << c.fraction;
        EXPECT_EQ(dump()["audio"]["state"].text, c.paused ? "paused" : "playing") << c.fraction;
    }
    tapControl(panel, "播放");
    tap(barPoint(bar, 0.98));
    driver.wait(length * 0.05 + 1);
    EXPECT_EQ(dump()["audio"]["state"].text, "stopped") << "the silent device reaches the end too";
    EXPECT_TRUE(highlightedInDump().empty()) << "no row stays highlighted at the end";
    EXPECT_EQ(panel->highlighted(), -1);
    tapControl(panel, "播放");
    EXPECT_LT(position(), 0.1) << "play starts from the beginning";
    EXPECT_EQ(dump()["audio"]["state"].text, "playing");
}

// Playing, the panel is drawn a few times a second, not every frame.
TEST_F(IntensivePanelTest, PlayingDrawsAtMostFiveFramesASecond) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    tap(panel->getList()->getItem(0));
    testjson::Value before = dump();
    driver.wait(10);
    testjson::Value after = dump();
    EXPECT_EQ(after["audio"]["state"].text, "playing");
    double ticked = after["frames"]["ticked"].number - before["frames"]["ticked"].number;
    double drawn = after["frames"]["drawn"].number - before["frames"]["drawn"].number;
    EXPECT_NEAR(ticked, 600, 2);
    EXPECT_LE(drawn, 50) << "at most five frames a second";
    EXPECT_GE(drawn, 10) << "but the bar and the time do move";
}

namespace {
// The picture on the target now, as bytes.
std::vector<uint8_t> picture() {
    SDL_Surface* s = stage::Renderer::getInstance()->readPixels();
    if (!s) return {};
    const auto* bytes = static_cast<const uint8_t*>(s->pixels);
    std::vector<uint8_t> out(bytes, bytes + size_t(s->pitch) * s->h);
    SDL_FreeSurface(s);
    return out;
}
}  // namespace

// Under the panel's cover the page and the cover's dim are drawn once and kept: a frame the panel
// owes draws only the panel over the kept picture, and looks exactly as a frame drawn whole; a
// change on the page under the cover draws the page again.
TEST_F(IntensivePanelTest, ThePageUnderTheCoverIsKeptAndLooksTheSame) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    stage::Node* cover = frame()->getChildByTag(tagOf(Tag::StudyCover));
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->coversScreen());
    driver.wait(0.2);
    // The drawing as it was before anything was kept: the whole scene every frame.
    auto whole = [&] {
        cover->setCoversScreen(false);
        director()->setNeedsDraw();
        driver.frames(1);
        cover->setCoversScreen(true);
        return std::make_pair(picture(), director()->lastDrawCalls());
    };
    // A frame the panel alone owes.
    auto panelOnly = [&] {
        panel->changed();
        driver.frames(1);
        return std::make_pair(picture(), director()->lastDrawCalls());
    };
    struct Step {
        const char* name;
        std::function<void()> change;  // under the cover, or nothing
    };
    PageShell* shown = page();
    ASSERT_NE(shown, nullptr);
    const Step steps[] = {
        {"the cover just opened", [] {}},
        {"the page under it moved", [&] { shown->setPosition(shown->getPosition() + Vec2(0, 40)); }},
        {"the page under it hidden", [&] { shown->setVisible(false); }},
        {"the cover's dim gone", [&] { cover->getChildren().front()->setVisible(false); }},
    };
    int panelCalls = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        driver.frames(1);  // the page drawn again under the cover, and kept
        auto [kept, keptCalls] = panelOnly();
        auto [full, fullCalls] = whole();
        ASSERT_FALSE(full.empty());
        EXPECT_TRUE(kept == full) << "the kept page and the whole drawing differ";
        // The panel's own draws and the one copy of the kept picture, whatever lies under the cover.
        if (panelCalls < 0) panelCalls = keptCalls;
        EXPECT_EQ(keptCalls, panelCalls);
        EXPECT_LT(keptCalls, fullCalls) << "the page under the cover is not drawn again";
    }
}

// Esc is the panel's 关闭 in every frame that shows it: the frame, its page and the answers stay.
TEST_F(IntensivePanelTest, EscapeClosesThePanelAndKeepsTheFrame) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    PageShell* before = page();
    tap(panel->getList()->getItem(1));
    ASSERT_TRUE(driver.key("escape"));
    driver.wait(0.1);
    EXPECT_EQ(IntensivePanel::current(), nullptr);
    EXPECT_EQ(frame()->getChildByTag(tagOf(Tag::StudyCover)), nullptr);
    EXPECT_EQ(page(), before) << "the page and its answers stay";
    EXPECT_NE(studyButtonLabel(), nullptr);
    EXPECT_EQ(dump()["audio"]["state"].text, "stopped");
}
