// 跟读 in the intensive-listening panel: the sentence in hand is played, a cue sounds, the student
// reads it back, and the recogniser marks each word that came through. "跟读" sits in the panel's
// title band; the bar with the marked words opens above the panel's controls, the list of sentences
// giving up that height while it is open. "原声" and "我的" play the model and the take.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "scene/Label.h"
#include "scene/Node.h"
#include "speech/SentenceScorer.h"
#include "ui/Button.h"

class IntensivePanel;

namespace stage::speech {
class ScoreJob;
}

class ShadowBar : public stage::Node {
public:
    enum class Phase { Closed, Model, Permission, Recording, Scoring, Scored, Failed };

    // Adds "跟读" to the panel's title band and the bar, closed, to the panel; `musicFile` is the
    // file the panel plays.
    static ShadowBar* attach(IntensivePanel* panel, const std::string& musicFile);
    // Going to the background: a sentence being played or a take being recorded is dropped (the
    // take would hold the time away); waiting for the microphone's permission goes on, since the
    // question itself sends the app to the background.
    static void interrupt();

    // What its controls do, also for tests and the automation.
    // 跟读: plays the highlighted sentence (when none is, the bar's last, else the first), then records.
    void begin();
    // 结束: ends the recording now.
    void finishRecording();
    void playModel();
    void playTake();
    // 对比: the model, then the take.
    void playBoth();
    void close();

    Phase phase() const { return phase_; }
    long sentence() const { return sentence_; }
    const stage::speech::SentenceScore& score() const { return score_; }
    const std::string& status() const { return statusText_; }
    // "8/10 不错"; empty before a score.
    std::string scoreText() const;
    // One word for a share of words heard.
    static const char* verdict(double share);

    const char* typeName() const override { return "ShadowBar"; }
    void describe(stage::NodeInfo& info) const override;
    void onExit() override;
    ~ShadowBar() override;

protected:
    ShadowBar() = default;

private:
    bool build(IntensivePanel* panel, const std::string& musicFile);
    stage::ui::Button* addButton(const std::string& title, float x, float y, float width,
                                 void (ShadowBar::*action)());
    void step(float dt);
    void startRecording();
    void beginCapture();
    void startScoring();
    void showScore(stage::speech::SentenceScore score);
    void fail(const std::string& message);
    void setStatus(const std::string& text);
    void layOutWords();
    void open(bool on);
    void showButtons();
    void again();
    void beginAt(long index);
    std::string marks() const;
    void tagRow(long index, int heard, int scored);

    IntensivePanel* panel_ = nullptr;
    std::string musicFile_;
    std::string audio_;
    Phase phase_ = Phase::Closed;
    long sentence_ = -1;
    double modelEndsMs_ = 0;
    double takeAfterMs_ = 0;  // 对比: when the take follows the model; 0 when it does not
    std::unique_ptr<stage::speech::ScoreJob> job_;
    stage::speech::SentenceScore score_;
    std::string statusText_;
    bool hasTake_ = false;
    bool fullLength_ = false;
    std::string takeFile_;

    stage::Node* card_ = nullptr;
    stage::Label* status_ = nullptr;
    stage::Label* scoreLabel_ = nullptr;
    stage::Node* words_ = nullptr;
    stage::Node* meter_ = nullptr;
    stage::Node* meterFill_ = nullptr;
    stage::ui::Button* modelButton_ = nullptr;
    stage::ui::Button* takeButton_ = nullptr;
    stage::ui::Button* againButton_ = nullptr;
    stage::ui::Button* bothButton_ = nullptr;
    stage::Label* againTitle_ = nullptr;
    std::vector<stage::Label*> titles_;
    // The panel's list as it was, given back when the bar closes.
    float listBottom_ = 0, listHeight_ = 0;
};
