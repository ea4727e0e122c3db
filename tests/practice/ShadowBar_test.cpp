// 跟读 through the running app: over the Section B practice frame of 2013年12月, the intensive-listening
// panel's "跟读" plays a sentence, records what `mic` feeds, and marks its words; the score is kept on
// the sentence's row across a restart; no microphone, silence, a tap and an endless file each end
// the same way a student would see them, and the rest of the panel keeps working.
#include "pages/ShadowBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "automation/Driver.h"
#include "automation/JsonReader.h"
#include "bank/CueLoader.h"
#include "bank/ShadowBook.h"
#include "main/AppDelegate.h"
#include "pages/IntensivePanel.h"
#include "pages/PageShell.h"
#include "platform/AudioCapture.h"
#include "platform/AudioEngine.h"
#include "platform/JavaBridge.h"
#include "practice/ModeB_frame.h"
#include "scene/Director.h"
#include "shell/Tags.h"

namespace {

namespace fs = std::filesystem;
using stage::automation::centreOf;
using stage::automation::findFirst;
using stage::automation::findText;
using Phase = ShadowBar::Phase;

constexpr int kPaper = 201312;
const char kAudio[] = "201312B1";
constexpr long kSentence = 2;  // "Yes, I'd like to book one of the group study rooms for Thursday evening."
const std::string kRecordings = QUORVEL_RECORDINGS_DIR;

class ShadowBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-shadow-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir_ = pattern;
        start();
    }
    void TearDown() override {
        stage::JavaBridge::clearRegistry();
        session_.reset();
        fs::remove_all(dataDir_);
    }
    // A run of the app over the same data directory; a second call is a restart.
    void start() {
        session_.reset();
        stage::automation::SessionOptions options;
        options.dataDir = dataDir_;
        options.width = 320;
        options.height = 480;
        session_ = std::make_unique<stage::automation::Session>(options);
        quorvel_native_start();
        ASSERT_TRUE(session_->launch());
    }

    static stage::Director* director() { return stage::Director::getInstance(); }
    stage::Node* frame() const { return director()->getRunningChildByTag(tagOf(Tag::SceneB)); }

    // The panel over the first conversation, on the sentence in hand.
    IntensivePanel* openPanel() {
        director()->replaceScene(ModeB_frame::createScene(kPaper));
        driver.frames(2);
        auto* page = frame() ? dynamic_cast<PageShell*>(frame()->getChildByTag(tagOf(Tag::Page))) : nullptr;
        if (!page) return nullptr;
        IntensivePanel* panel = IntensivePanel::open(frame(), page->audioPlayer, std::string(kAudio) + ".mp3",
                                                     CueLoader::getCuesByAudio(kAudio), 0);
        if (!panel) return nullptr;
        driver.frames(1);
        panel->playCue(kSentence);
        driver.frames(1);
        return panel;
    }
    static ShadowBar* bar(IntensivePanel* panel) {
        return static_cast<ShadowBar*>(
            findFirst([](stage::Node* n) { return std::string(n->typeName()) == "ShadowBar"; }, panel, true));
    }
    void tapText(stage::Node* root, const std::string& title) {
        stage::Node* label = findText(title, root);
        ASSERT_NE(label, nullptr) << title;
        driver.tap(centreOf(label));
    }
    // Frames until the bar leaves `phase`, at most `seconds` of the virtual clock.
    void waitWhile(ShadowBar* b, Phase phase, double seconds = 30) {
        for (double t = 0; b->phase() == phase && t < seconds; t += 1.0 / 60) driver.frames(1);
    }
    // 跟读 with `wav` fed, on to the recording.
    ShadowBar* recordFrom(IntensivePanel* panel, const std::string& wav) {
        driver.mic(wav);
        tapText(panel, "跟读");
        ShadowBar* b = bar(panel);
        waitWhile(b, Phase::Model);
        return b;
    }
    // The score's tag on a row of the panel, as its text ("8/10"), empty without one.
    static std::string rowTag(IntensivePanel* panel, long index) {
        stage::Node* row = panel->getList()->getItem(index);
        stage::Node* tag = row ? row->getChildByTag(tagOf(Tag::ShadowRowScore)) : nullptr;
        if (!tag) return {};
        for (stage::Node* child : tag->getChildren())
            if (auto* label = dynamic_cast<stage::Label*>(child)) return label->getString();
        return {};
    }
    const testjson::Value* barInDump() {
        dump_ = testjson::parse(driver.dump());
        return find(dump_["scene"]);
    }
    static const testjson::Value* find(const testjson::Value& node) {
        if (node.has("type") && node["type"].text == "ShadowBar") return &node;
        if (node.has("children"))
            for (const testjson::Value& child : node["children"].items)
                if (const testjson::Value* found = find(child)) return found;
        return nullptr;
    }

    std::string dataDir_;
    std::unique_ptr<stage::automation::Session> session_;
    stage::automation::Driver driver;
    testjson::Value dump_;
};

}  // namespace

TEST_F(ShadowBarTest, AReadingIsMarkedWordByWordAndKeptOnItsRowAfterARestart) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const float listHeight = panel->getList()->getContentSize().height;
    EXPECT_EQ(rowTag(panel, kSentence), "");

    ASSERT_TRUE(driver.mic(kRecordings + "/" + kAudio + "_2.wav"));
    tapText(panel, "跟读");
    ShadowBar* b = bar(panel);
    ASSERT_NE(b, nullptr);
    // The model first: the sentence's span of the panel's file, the list making room for the bar.
    EXPECT_EQ(b->phase(), Phase::Model);
    EXPECT_EQ(b->sentence(), kSentence);
    stage::AudioEngine& audio = *stage::AudioEngine::getInstance();
    EXPECT_EQ(audio.musicName(), std::string(kAudio) + ".mp3");
    EXPECT_EQ(audio.musicState(), stage::MusicState::Playing);
    EXPECT_LT(panel->getList()->getContentSize().height, listHeight);
    waitWhile(b, Phase::Model);
    EXPECT_EQ(b->phase(), Phase::Recording);
    EXPECT_NE(findText("结束", panel), nullptr);
    waitWhile(b, Phase::Recording);
    waitWhile(b, Phase::Scoring);

    ASSERT_EQ(b->phase(), Phase::Scored) << b->status();
    const auto& score = b->score();
    EXPECT_EQ(score.words.size(), 14u);
    EXPECT_GE(score.heard * 10, score.scored * 8) << score.recognised;
    const std::string shown = std::to_string(score.heard) + "/" + std::to_string(score.scored);
    EXPECT_EQ(b->scoreText(), shown + " " + ShadowBar::verdict(score.share()));
    // The dump holds the mark of every word.
    const testjson::Value* node = barInDump();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ((*node)["phase"].text, "scored");
    EXPECT_EQ((*node)["marks"].text.size(), score.words.size());
    EXPECT_EQ((*node)["heard"].number, score.heard);
    EXPECT_EQ(rowTag(panel, kSentence), shown);

    // 我的 plays the take, 原声 the sentence again.
    tapText(panel, "我的");
    EXPECT_NE(audio.musicName().find("shadow/take-"), std::string::npos) << audio.musicName();
    tapText(panel, "原声");
    EXPECT_EQ(audio.musicName(), std::string(kAudio) + ".mp3");
    // 对比: the model, then the take.
    tapText(panel, "对比");
    EXPECT_EQ(audio.musicName(), std::string(kAudio) + ".mp3");
    driver.wait((panel->cue(kSentence).endMs - panel->cue(kSentence).startMs) / 1000.0 + 0.5);
    EXPECT_NE(audio.musicName().find("shadow/take-"), std::string::npos) << audio.musicName();
    // 收起 gives the list its height back.
    tapText(panel, "收起");
    EXPECT_EQ(b->phase(), Phase::Closed);
    EXPECT_FLOAT_EQ(panel->getList()->getContentSize().height, listHeight);

    std::map<int, ShadowScore> kept = ShadowBook::scoresOf(kAudio);
    ASSERT_EQ(kept.count(static_cast<int>(kSentence)), 1u);
    EXPECT_EQ(kept[kSentence].heard, score.heard);
    EXPECT_EQ(ShadowBook::practiceDays(), 1);

    start();
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(rowTag(panel, kSentence), shown);
    EXPECT_EQ(rowTag(panel, kSentence + 1), "");
}

// Each way a reading can go wrong gives a line on the bar, keeps no score, and leaves the panel working.
TEST_F(ShadowBarTest, NoMicrophoneSilenceAndAnEndlessFileEachEndClearly) {
    struct Case {
        const char* what;
        std::string wav;  // empty: nothing fed, so there is no microphone
        const char* message;
    } cases[] = {
        {"no microphone", "", "没有可用的麦克风"},
        {"silence", kRecordings + "/silence.wav", "没有听到声音"},
        {"an empty file", kRecordings + "/empty.wav", "没有可用的麦克风"},
    };
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ShadowBar* b = bar(panel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.wav.empty()) driver.mic(c.wav);
        tapText(panel, "跟读");
        waitWhile(b, Phase::Model);
        waitWhile(b, Phase::Recording);
        waitWhile(b, Phase::Scoring);
        EXPECT_EQ(b->phase(), Phase::Failed);
        EXPECT_NE(b->status().find(c.message), std::string::npos) << b->status();
        EXPECT_EQ(rowTag(panel, kSentence), "");
    }
    EXPECT_TRUE(ShadowBook::scoresOf(kAudio).empty());
    EXPECT_EQ(ShadowBook::practiceDays(), 0);

    // Ten minutes of speech: the take stops at twice the sentence's length and is scored.
    driver.mic(kRecordings + "/long.wav");
    tapText(panel, "跟读");
    waitWhile(b, Phase::Model);
    double recorded = 0;
    for (; b->phase() == Phase::Recording && recorded < 60; recorded += 1.0 / 60) driver.frames(1);
    const Cue& c = panel->cue(kSentence);
    EXPECT_NEAR(recorded, 2.0 * (c.endMs - c.startMs) / 1000.0, 0.1);
    waitWhile(b, Phase::Scoring);
    EXPECT_EQ(b->phase(), Phase::Scored) << b->status();
    EXPECT_NE(b->status().find("录满时长"), std::string::npos) << b->status();

    // Only the newest take stays on disk.
    int takes = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(dataDir_) / "shadow"))
        takes += entry.is_regular_file();
    EXPECT_EQ(takes, 1);

    // The panel's own controls still play.
    panel->playCue(0);
    EXPECT_EQ(panel->highlighted(), 0);
    EXPECT_EQ(stage::AudioEngine::getInstance()->musicState(), stage::MusicState::Playing);
}

TEST_F(ShadowBarTest, ATapEndsTheTakeAndClosingThePanelDropsOne) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ShadowBar* b = recordFrom(panel, kRecordings + "/long.wav");
    ASSERT_EQ(b->phase(), Phase::Recording);
    driver.wait(2);
    tapText(panel, "结束");
    EXPECT_NE(b->phase(), Phase::Recording);
    waitWhile(b, Phase::Scoring);
    EXPECT_EQ(b->phase(), Phase::Scored) << b->status();

    driver.mic(kRecordings + "/long.wav");
    tapText(panel, "重来");
    waitWhile(b, Phase::Model);
    ASSERT_EQ(b->phase(), Phase::Recording);
    panel->close();
    driver.frames(2);
    EXPECT_EQ(stage::AudioCapture::getInstance()->state(), stage::CaptureState::Idle);
}

// A host that holds the microphone's permission (Android's): asked once at the first take, the
// recording waits for the answer; a refusal is a line on the bar and the panel goes on working.
TEST_F(ShadowBarTest, TheMicrophoneIsAskedForOnceAndARefusalIsSaid) {
    int answer = 0, requests = 0;
    stage::JavaBridge::registerStaticIntMethod(stage::JavaBridge::kHostActivity, "recordPermissionStatic",
                                               "()I", [&answer] { return answer; });
    stage::JavaBridge::registerStaticMethod(stage::JavaBridge::kHostActivity, "requestRecordPermissionStatic",
                                            "()V", [&requests] { ++requests; });
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ShadowBar* b = bar(panel);

    driver.mic(kRecordings + "/" + kAudio + "_2.wav");
    tapText(panel, "跟读");
    waitWhile(b, Phase::Model);
    EXPECT_EQ(b->phase(), Phase::Permission);
    driver.wait(1);
    EXPECT_EQ(b->phase(), Phase::Permission);
    EXPECT_EQ(requests, 1);
    answer = 1;
    driver.frames(1);
    EXPECT_EQ(b->phase(), Phase::Recording);
    waitWhile(b, Phase::Recording);
    waitWhile(b, Phase::Scoring);
    EXPECT_EQ(b->phase(), Phase::Scored);

    answer = -1;
    tapText(panel, "重来");
    waitWhile(b, Phase::Model);
    EXPECT_EQ(b->phase(), Phase::Failed);
    EXPECT_NE(b->status().find("没有录音权限"), std::string::npos) << b->status();
    EXPECT_EQ(requests, 1);
    panel->playCue(1);
    EXPECT_EQ(panel->highlighted(), 1);
}

// The app going to the background drops the take under way; back in the foreground the panel works
// and a new take can be made.
TEST_F(ShadowBarTest, GoingToTheBackgroundDropsTheTake) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ShadowBar* b = recordFrom(panel, kRecordings + "/long.wav");
    ASSERT_EQ(b->phase(), Phase::Recording);
    driver.background();
    EXPECT_EQ(b->phase(), Phase::Failed);
    EXPECT_EQ(stage::AudioCapture::getInstance()->state(), stage::CaptureState::Idle);
    driver.foreground();
    driver.frames(2);
    EXPECT_EQ(b->phase(), Phase::Failed);
    EXPECT_NE(b->status().find("打断"), std::string::npos) << b->status();

    // 重来 reads the same sentence though the panel no longer highlights it.
    EXPECT_EQ(panel->highlighted(), -1);
    driver.mic(kRecordings + "/" + kAudio + "_2.wav");
    tapText(panel, "重来");
    EXPECT_EQ(b->sentence(), kSentence);
    waitWhile(b, Phase::Model);
    waitWhile(b, Phase::Recording);
    waitWhile(b, Phase::Scoring);
    EXPECT_EQ(b->phase(), Phase::Scored);
}

// In dictation the bar keeps the sentence hidden until the score shows it, marked.
TEST_F(ShadowBarTest, DictationHidesTheSentenceUntilTheScore) {
    IntensivePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    panel->setDictation(true);
    ShadowBar* b = bar(panel);
    driver.mic(kRecordings + "/" + kAudio + "_2.wav");
    tapText(panel, "跟读");
    EXPECT_EQ(findText("Thursday", b), nullptr);
    waitWhile(b, Phase::Model);
    waitWhile(b, Phase::Recording);
    EXPECT_EQ(findText("Thursday", b), nullptr);
    waitWhile(b, Phase::Scoring);
    ASSERT_EQ(b->phase(), Phase::Scored);
    EXPECT_NE(findText("Thursday", b), nullptr);
}
