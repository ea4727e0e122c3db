// 逐句精听: a modal panel over a question page that drills the page's listening file sentence by
// sentence, by the file's cues. One row per sentence (speaker marked), the sentence being heard
// highlighted and kept in view; a tap on a row plays from it; one sentence can be repeated; three
// speeds with the pitch kept; a progress bar to drag; a dictation mode that hides the sentences.
// It owns the music channel while it is open. A playing page's player is paused under it (its own
// pause) and its file is put back, paused where it was, when the panel closes, so the student's
// resume goes on from there. Its drills are classes of their own that it hosts: the A–B span and
// the skips (SpanDrill), typed dictation (TypedDictation) and 跟读 (ShadowBar).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bank/CueLoader.h"
#include "scene/Label.h"
#include "scene/Node.h"
#include "scene/Sprite.h"
#include "ui/Button.h"
#include "ui/ListView.h"

class AudioPlayer;
class CueRow;
class ProgressBar;
class SpanDrill;
class TypedDictation;

class IntensivePanel : public stage::Layer {
public:
    static constexpr float kSpeeds[] = {0.75f, 1.0f, 1.25f};

    // Pauses a playing `player`, then lays a fresh cover and the panel over `frame` (the page's parent)
    // for the file `musicFile` and its `cues`. `totalSeconds` is the length the bank stores, used
    // while the audio engine cannot tell. Null (and nothing changed) without cues or frame.
    static IntensivePanel* open(stage::Node* frame, AudioPlayer* player, const std::string& musicFile,
                                std::vector<Cue> cues, int totalSeconds);
    // The panel on the stage, if one is open.
    static IntensivePanel* current();

    // Stops its audio, sets the speed back to 1.0, puts the page's paused file back where it was and
    // removes the cover and the panel.
    void close();
    // Going to the background: the audio pauses where it is.
    void pause();

    // What its controls do, also for tests and the automation.
    void playCue(long index);
    void previous();
    void next();
    void togglePlay();
    void setLoop(bool on);
    void setSpeed(float speed);
    void setDictation(bool on);
    void seekTo(double seconds);

    long highlighted() const { return highlighted_; }
    bool isLooping() const { return loop_; }
    bool isDictation() const { return dictation_; }
    size_t cueCount() const { return cues_.size(); }
    const Cue& cue(long index) const { return cues_[static_cast<size_t>(index)]; }
    double duration() const;
    stage::ui::ListView* getList() const { return list_; }
    // The cue whose sentence has begun at `seconds` (the last one started), −1 before the first.
    long cueAt(double seconds) const;
    const std::string& musicFile() const { return musicFile_; }
    stage::Node* progressBar() const;
    SpanDrill* spanDrill() const { return span_; }
    TypedDictation* typedDictation() const { return typed_; }
    // A button of the panel's look, its title beside it; the drills' rows are made of them.
    stage::ui::Button* addButton(const std::string& title, float x, float y, float width,
                                 std::function<void()> action);
    // The second row of controls, between the bar and the sentences.
    static constexpr float kDrillRowY = 320;

    const char* typeName() const override { return "IntensivePanel"; }
    void onExit() override;

protected:
    IntensivePanel() = default;

private:
    bool build(const std::string& musicFile, std::vector<Cue> cues, int totalSeconds);
    void buildControls(float w, float h);
    stage::ui::Button* addControl(const std::string& text, float x, float y, float width,
                                  void (IntensivePanel::*action)());
    void step(float dt);
    // The bar and the time label, to the position heard.
    void showPosition(double position);
    // Plays from `seconds`; with the loop on, the span of the sentence there, repeated.
    void playFrom(double seconds, long cueIndex);
    void highlight(long index);
    void keepInView(long index);
    void rowTapped();
    void showStates();

    void speedSlow() { setSpeed(kSpeeds[0]); }
    void speedNormal() { setSpeed(kSpeeds[1]); }
    void speedFast() { setSpeed(kSpeeds[2]); }
    void toggleLoop() { setLoop(!loop_); }
    void toggleDictation() { setDictation(!dictation_); }

    std::string musicFile_;
    std::vector<Cue> cues_;
    int totalSeconds_ = 0;
    long highlighted_ = -1;
    bool loop_ = false;
    bool dictation_ = false;
    bool wasStopped_ = true;
    int64_t shownAtMs_ = -1;  // when the bar and time were last moved
    // The page's paused file, put back on closing: its name (empty: nothing to put back) and place.
    std::string pageFile_;
    double pageAt_ = 0;

    stage::ui::ListView* list_ = nullptr;
    std::vector<CueRow*> rows_;
    ProgressBar* bar_ = nullptr;
    stage::Label* timeLabel_ = nullptr;
    stage::ui::Button* playButton_ = nullptr;
    stage::ui::Button* loopButton_ = nullptr;
    stage::ui::Button* dictationButton_ = nullptr;
    std::vector<stage::ui::Button*> speedButtons_;
    std::map<stage::ui::Button*, stage::Label*> titles_;
    SpanDrill* span_ = nullptr;
    TypedDictation* typed_ = nullptr;
};
