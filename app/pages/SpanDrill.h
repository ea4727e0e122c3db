// The intensive-listening panel's A–B drill and its skips: "A" and "B" mark a span (at the start of
// the sentence heard for A, at its end for B), which then repeats with a pause after each pass (0,
// 2, 4 or 8 s, time to say it aloud); "清除" gives single-sentence looping back. "−5s" and "+5s",
// and the Left and Right keys while no edit box has the keyboard, move the position by five
// seconds, playing or paused, within the file (within the span while one is set).
#pragma once
#include <cstdint>

#include "scene/Node.h"
#include "scene/Sprite.h"
#include "ui/Button.h"

class IntensivePanel;

class SpanDrill : public stage::Node {
public:
    static constexpr int kPauses[] = {0, 2, 4, 8};
    enum class Phase { Idle, Pass, Pausing };

    // Adds the row of controls and the span's marks on the bar to `panel`.
    static SpanDrill* attach(IntensivePanel* panel);

    // What its controls do, also for tests and the automation.
    void markA();
    void markB();
    void clear();
    void nextPause();
    void setPause(int seconds);
    void skip(double seconds);

    // Both ends set: the panel plays within the span.
    bool active() const { return a_ >= 0 && b_ > a_; }
    double spanStart() const { return a_; }
    double spanEnd() const { return b_; }
    int pauseSeconds() const { return kPauses[pauseIndex_]; }
    Phase phase() const { return phase_; }

    // The panel's hooks: a play from `seconds` inside the span, and its once-a-frame step (before the
    // panel reads the music's state, so a pass that ended is already the pause).
    void playFrom(double seconds);
    void step();
    // Going to the background: a pause under way waits for play instead of running out.
    void hold();

    const char* typeName() const override { return "SpanDrill"; }
    void describe(stage::NodeInfo& info) const override;
    bool onKeyPressed(const stage::KeyEvent& event) override;

protected:
    SpanDrill() = default;

private:
    bool build(IntensivePanel* panel);
    // Where the panel's music is now: playing or paused, else the highlighted sentence's start.
    double here() const;
    bool ours() const;
    // Gives a playing or paused file the span (with the engine's own looping when there is no pause).
    void applySpan();
    void showStates();
    // 跟读 is playing its sentence or recording.
    bool shadowBusy() const;

    IntensivePanel* panel_ = nullptr;
    double a_ = -1, b_ = -1;
    int pauseIndex_ = 0;
    Phase phase_ = Phase::Idle;
    int64_t resumeAtMs_ = 0;

    stage::ui::Button* aButton_ = nullptr;
    stage::ui::Button* bButton_ = nullptr;
    stage::ui::Button* clearButton_ = nullptr;
    stage::Label* pauseTitle_ = nullptr;
    stage::Sprite* aTick_ = nullptr;
    stage::Sprite* bTick_ = nullptr;
};
