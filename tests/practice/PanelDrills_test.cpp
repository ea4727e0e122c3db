// The intensive-listening panel's drills through the running app on the shipped assets: the A–B
// span repeating with a pause, the five-second skips by button and arrow key, and typed dictation on
// an item of each section.
#include <algorithm>
#include <sstream>

#include "automation/JsonReader.h"
#include "bank/CueLoader.h"
#include "pages/IntensivePanel.h"
#include "pages/SpanDrill.h"
#include "pages/TypedDictation.h"
#include "platform/AudioEngine.h"
#include "practice/PracticeFixture.h"

namespace {

using stage::automation::findText;

class PanelDrillsTest : public PracticeFixture {
protected:
    IntensivePanel* open(const std::string& audio) {
        std::vector<Cue> cues = CueLoader::getCuesByAudio(audio);
        EXPECT_FALSE(cues.empty()) << audio;
        return IntensivePanel::open(director()->getRunningScene(), nullptr, audio + ".mp3", cues, 0);
    }
    void tapControl(IntensivePanel* panel, const std::string& title) {
        stage::Node* label = findText(title, panel);
        ASSERT_NE(label, nullptr) << title;
        tap(label);
    }
    testjson::Value dump() const { return testjson::parse(driver.dump()); }
    double position() const { return dump()["audio"]["position"].number; }
    std::string state() const { return dump()["audio"]["state"].text; }
    static double startOf(IntensivePanel* panel, long i) { return panel->cue(i).startMs / 1000.0; }
    static double endOf(IntensivePanel* panel, long i) { return panel->cue(i).endMs / 1000.0; }
    // The first dumped node of `type`, depth first.
    static const testjson::Value* nodeOf(const testjson::Value& node, const std::string& type) {
        if (node.has("type") && node["type"].text == type) return &node;
        if (node.has("children"))
            for (const testjson::Value& child : node["children"].items)
                if (const testjson::Value* found = nodeOf(child, type)) return found;
        return nullptr;
    }
};

// Rows 1 and 2 marked A and B: over a minute of the virtual clock the position never leaves the
// span, and between passes the file waits at B, paused, for the chosen time.
TEST_F(PanelDrillsTest, TheSpanRepeatsWithThePauseChosen) {
    for (int pause : {0, 2, 4, 8}) {
        SCOPED_TRACE("pause " + std::to_string(pause));
        IntensivePanel* panel = open("201312B1");
        ASSERT_NE(panel, nullptr);
        SpanDrill* span = panel->spanDrill();
        ASSERT_NE(span, nullptr);
        while (span->pauseSeconds() != pause)
            tapControl(panel, "停顿" + std::to_string(span->pauseSeconds()) + "s");
        EXPECT_NE(findText("停顿" + std::to_string(pause) + "s", panel), nullptr);
        tap(panel->getList()->getItem(1));
        tapControl(panel, "A");
        tap(panel->getList()->getItem(2));
        driver.wait(0.3);
        tapControl(panel, "B");
        ASSERT_TRUE(span->active());
        const double a = startOf(panel, 1), b = endOf(panel, 2);
        EXPECT_DOUBLE_EQ(span->spanStart(), a);
        EXPECT_DOUBLE_EQ(span->spanEnd(), b);
        testjson::Value marks = *nodeOf(dump()["scene"], "SpanDrill");
        EXPECT_NEAR(marks["spanStart"].number, a, 1e-3);
        EXPECT_NEAR(marks["spanEnd"].number, b, 1e-3);

        int wraps = 0;
        double last = position(), pausedFor = 0;
        std::vector<double> pauses;
        for (int i = 0; i < 240; ++i) {
            driver.wait(0.25);
            testjson::Value d = dump();
            double at = d["audio"]["position"].number;
            ASSERT_GE(at, a - 0.05) << "at " << i * 0.25 << " s";
            ASSERT_LE(at, b + 0.05) << "at " << i * 0.25 << " s";
            if (d["audio"]["state"].text == "paused") {
                EXPECT_NEAR(at, b, 0.05) << "the pause waits at B";
                pausedFor += 0.25;
            } else {
                EXPECT_EQ(d["audio"]["state"].text, "playing");
                if (pausedFor > 0) pauses.push_back(pausedFor);
                pausedFor = 0;
            }
            if (at < last - 0.5) ++wraps;
            last = at;
        }
        const double pass = b - a;
        EXPECT_GE(wraps, static_cast<int>(60 / (pass + pause + 0.5)) - 1);
        EXPECT_LE(wraps, static_cast<int>(60 / (pass + pause)) + 1);
        if (pause == 0) {
            EXPECT_TRUE(pauses.empty());
        } else {
            ASSERT_FALSE(pauses.empty());
            for (double p : pauses) EXPECT_NEAR(p, pause, 0.3);
        }
        panel->close();
    }
}

// A row tapped outside the span plays within it; 清除 gives the single-sentence loop back.
TEST_F(PanelDrillsTest, ClearingTheSpanGivesTheSentenceLoopBack) {
    IntensivePanel* panel = open("201312B1");
    ASSERT_NE(panel, nullptr);
    SpanDrill* span = panel->spanDrill();
    tapControl(panel, "单句循环");
    ASSERT_TRUE(panel->isLooping());
    tap(panel->getList()->getItem(0));
    tapControl(panel, "A");
    tap(panel->getList()->getItem(1));
    tapControl(panel, "B");
    ASSERT_TRUE(span->active());
    EXPECT_NEAR(span->spanStart(), startOf(panel, 0), 1e-6);
    EXPECT_NEAR(span->spanEnd(), endOf(panel, 1), 1e-6);
    tap(panel->getList()->getItem(4));
    EXPECT_NEAR(position(), startOf(panel, 0), 0.05) << "kept inside the span";
    driver.wait(endOf(panel, 1) - startOf(panel, 0) + 0.5);
    EXPECT_LT(position(), endOf(panel, 1) + 0.05) << "the span went round";

    tap(panel->getList()->getItem(3));
    tapControl(panel, "清除");
    EXPECT_FALSE(span->active());
    tap(panel->getList()->getItem(3));
    for (int i = 0; i < 20; ++i) {
        driver.wait(0.5);
        EXPECT_GE(position(), startOf(panel, 3) - 0.05);
        EXPECT_LE(position(), endOf(panel, 3) + 0.05) << "one sentence repeats again";
    }
    tapControl(panel, "单句循环");
    driver.wait(endOf(panel, 3) - startOf(panel, 3) + 0.5);
    EXPECT_GT(position(), endOf(panel, 3)) << "without the loop the file plays on";
}

// −5s and +5s, and the arrow keys, move the position by five seconds, playing or paused, clamped
// to the file; in an edit box the arrows move the caret instead.
TEST_F(PanelDrillsTest, SkipsMoveFiveSecondsClampedToTheFile) {
    IntensivePanel* panel = open("201312C");
    ASSERT_NE(panel, nullptr);
    tap(panel->getList()->getItem(2));
    driver.wait(8);
    double length = panel->duration();
    ASSERT_GT(length, 60);
    struct Skip {
        const char* how;  // a control's title or a key's name
        double by;
        bool paused;
    };
    for (Skip s : {Skip{"+5s", 5, true}, Skip{"−5s", -5, true}, Skip{"right", 5, true},
                   Skip{"left", -5, true}, Skip{"+5s", 5, false}, Skip{"left", -5, false}}) {
        SCOPED_TRACE(s.how);
        bool isPaused = state() == "paused";
        if (isPaused != s.paused) tapControl(panel, s.paused ? "暂停" : "播放");
        double before = position();
        if (std::string(s.how).find('5') != std::string::npos)
            tapControl(panel, s.how);
        else
            ASSERT_TRUE(driver.key(s.how));
        double after = position();
        // A tap runs two frames, which a playing file moves on by.
        double ran = s.paused ? 0.0 : 2 / 60.0;
        EXPECT_NEAR(after - before, s.by + ran, 0.05);
        EXPECT_EQ(state(), s.paused ? "paused" : "playing");
    }
    tapControl(panel, "暂停");
    panel->seekTo(length - 2);
    tapControl(panel, "+5s");
    EXPECT_NEAR(position(), length, 0.05) << "clamped at the end";
    panel->seekTo(2);
    ASSERT_TRUE(driver.key("left"));
    EXPECT_NEAR(position(), 0, 0.05) << "clamped at the start";

    // With the keyboard in a box, Left moves its caret and the file stays.
    tapControl(panel, "打字");
    DictationBox* box = panel->typedDictation()->box(0);
    ASSERT_NE(box, nullptr);
    tap(box->editBox());
    driver.type("ab");
    panel->seekTo(30);
    ASSERT_TRUE(driver.key("left"));
    driver.type("X");
    EXPECT_EQ(box->editBox()->getText(), "aXb");
    EXPECT_NEAR(position(), 30, 0.05);
}

// On an item of each section: the first sentence of five words or more, typed with one word
// changed and one left out, is marked with exactly those two, and the score counts the rest.
TEST_F(PanelDrillsTest, TypedDictationMarksTheWrongAndTheMissingWord) {
    for (const char* audio : {"201312a1", "201312B1", "201312C"}) {
        SCOPED_TRACE(audio);
        IntensivePanel* panel = open(audio);
        ASSERT_NE(panel, nullptr);
        long index = -1;
        std::vector<std::string> words;
        for (long i = 0; i < static_cast<long>(panel->cueCount()) && index < 0; ++i) {
            std::istringstream in(panel->cue(i).text);
            words.clear();
            for (std::string w; in >> w;) words.push_back(w);
            if (words.size() >= 5) index = i;
        }
        ASSERT_GE(index, 0);
        tapControl(panel, "打字");
        EXPECT_TRUE(panel->isDictation()) << "typing, the sentences hide";
        DictationBox* box = panel->typedDictation()->box(index);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(bringIntoView(box->editBox()));
        // The second word changed, the fourth left out; upper case and no punctuation.
        std::string typed;
        for (size_t w = 0; w < words.size(); ++w) {
            if (w == 3) continue;
            std::string word = w == 1 ? std::string("zzz") : words[w];
            std::string plain;
            for (char c : word)
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '\'')
                    plain += static_cast<char>(std::toupper(c));
            typed += (typed.empty() ? "" : " ") + plain;
        }
        tap(box->editBox());
        driver.type(typed);
        ASSERT_TRUE(driver.key("return"));
        driver.frames(1);
        std::string code(words.size(), '=');
        code[1] = 'x';
        code[3] = '-';
        const testjson::Value* marked = nullptr;
        std::function<void(const testjson::Value&)> find = [&](const testjson::Value& node) {
            if (node.has("marks")) marked = &node;
            if (node.has("children"))
                for (const testjson::Value& child : node["children"].items) find(child);
        };
        testjson::Value d = dump();
        find(d["scene"]);
        ASSERT_NE(marked, nullptr);
        EXPECT_EQ((*marked)["marks"].text, code);
        std::string score = std::to_string(words.size() - 2) + "/" + std::to_string(words.size());
        EXPECT_EQ((*marked)["score"].text, score);
        EXPECT_NE(findText(score, panel), nullptr) << "the score shows beside the box";
        EXPECT_EQ(d["audio"]["music"].type, testjson::Value::Type::Null) << "typing played nothing";

        // Off and on again, the words typed are still there.
        tapControl(panel, "打字");
        EXPECT_EQ(panel->typedDictation()->box(index), nullptr);
        EXPECT_FALSE(panel->isDictation());
        tapControl(panel, "打字");
        ASSERT_NE(panel->typedDictation()->box(index), nullptr);
        EXPECT_EQ(panel->typedDictation()->box(index)->editBox()->getText(), typed);
        panel->close();
    }
}

}  // namespace

namespace {

// In the pause after a pass the app goes to the background: back, the file still waits at B, and
// play starts the next pass.
TEST_F(PanelDrillsTest, ThePauseWaitsThroughTheBackground) {
    IntensivePanel* panel = open("201312B1");
    ASSERT_NE(panel, nullptr);
    SpanDrill* span = panel->spanDrill();
    span->setPause(2);
    tap(panel->getList()->getItem(1));
    tapControl(panel, "A");
    tapControl(panel, "B");
    ASSERT_TRUE(span->active());
    driver.wait(span->spanEnd() - span->spanStart() + 0.5);
    ASSERT_EQ(span->phase(), SpanDrill::Phase::Pausing);
    driver.background();
    driver.wait(10);
    driver.foreground();
    driver.wait(3);
    EXPECT_EQ(state(), "paused") << "longer than the pause, and still waiting";
    EXPECT_NEAR(position(), span->spanEnd(), 0.05);
    tapControl(panel, "播放");
    driver.wait(0.5);
    EXPECT_EQ(state(), "playing");
    EXPECT_LT(position(), span->spanStart() + 1) << "the next pass, from A";
}

}  // namespace
