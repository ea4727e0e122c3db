/*
 * Repeats a stretch of the panel's file between two marks held in seconds, each -1 while unset.
 * The marks and the pause reach the audio engine through applySpan, for a file already playing or
 * paused, or through playFrom, which starts a pass. Without a pause the engine loops by itself.
 * With one the music stops at B, and step notices this, cues the file at B and starts again from A
 * when the time is up. phase_ carries that cycle from one step to the next.
 */
#include "pages/SpanDrill.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "pages/IntensivePanel.h"
#include "pages/ShadowBar.h"
#include "platform/AudioEngine.h"
#include "scene/Label.h"
#include "shell/Theme.h"

using stage::AudioEngine;
using stage::MusicState;

namespace {

const stage::Color3B kAccent = screen::kOrange;
const stage::Color3B kPale = screen::kPaleOrange;
const stage::Color3B kMark = screen::kRed;
constexpr double kSkip = 5.0;

std::string pauseText(int seconds) {
    return "停顿" + std::to_string(seconds) + "s";
}

}  // namespace

SpanDrill* SpanDrill::attach(IntensivePanel* panel) {
    auto* drill = new SpanDrill();
    if (!panel || !drill->init() || !drill->build(panel)) {
        delete drill;
        stage::logWarning("逐句精听: the A–B row could not be built");
        return nullptr;
    }
    drill->autorelease();
    return drill;
}

// Along the row, left to right: A, B, 清除, the pause, −5s, +5s (typed dictation's switch ends it).
bool SpanDrill::build(IntensivePanel* panel) {
    panel_ = panel;
    panel->addChild(this, 4);
    // The x steps are half of both neighbours' widths plus a gap of 8: A to B is 30 + 30 + 8 = 68,
    // B to 清除 is 30 + 35 + 8 = 73. A wider button means moving those after it.
    const float y = IntensivePanel::kDrillRowY;
    aButton_ = panel->addButton("A", 70, y, 60, [this] { markA(); });
    bButton_ = panel->addButton("B", 138, y, 60, [this] { markB(); });
    clearButton_ = panel->addButton("清除", 211, y, 70, [this] { clear(); });
    panel->addButton(pauseText(0), 304, y, 100, [this] { nextPause(); });
    panel->addButton("−5s", 397, y, 70, [this] { skip(-kSkip); });
    panel->addButton("+5s", 475, y, 70, [this] { skip(kSkip); });
    // The pause title is found by its text, so this has to run before showStates can change it.
    for (stage::Node* child : panel->getChildren()) {
        auto* label = dynamic_cast<stage::Label*>(child);
        if (label && label->getString() == pauseText(0)) pauseTitle_ = label;
    }
    for (stage::Sprite** tick : {&aTick_, &bTick_}) {
        *tick = stage::Sprite::create(screen::kSquare);
        if (!*tick) continue;
        (*tick)->setScale(0.04f, 0.34f);
        (*tick)->setColor(kMark);
        (*tick)->setVisible(false);
        addChild(*tick, 0);
    }
    showStates();
    return true;
}

bool SpanDrill::ours() const {
    AudioEngine& audio = *AudioEngine::getInstance();
    return audio.musicName() == panel_->musicFile() && audio.musicState() != MusicState::Stopped;
}

// Seconds, as the engine counts them; the cues are in milliseconds. With nothing loaded and no
// sentence highlighted it is the file's start.
double SpanDrill::here() const {
    if (ours()) return AudioEngine::getInstance()->musicPosition();
    long index = panel_->highlighted();
    return index >= 0 ? panel_->cue(index).startMs / 1000.0 : 0.0;
}

void SpanDrill::markA() {
    double at = here();
    long index = panel_->cueAt(at);
    // A cue from 12400 to 15900 ms heard at 14.2 s gives A = 12.4; outside the cues the position
    // itself is taken. A B that is no longer after A is dropped, since active() needs b_ > a_.
    a_ = index >= 0 ? panel_->cue(index).startMs / 1000.0 : at;
    if (b_ >= 0 && b_ <= a_) b_ = -1;
    applySpan();
    showStates();
}

void SpanDrill::markB() {
    double at = here();
    long index = panel_->cueAt(at);
    double end = index >= 0 ? panel_->cue(index).endMs / 1000.0 : at;
    // B pressed first makes a span from the start of the file. An end at or before A is refused,
    // and a B set earlier stays.
    if (a_ < 0) a_ = 0;
    if (end <= a_) {
        stage::log("逐句精听: B at %.2f s is not after A at %.2f s; left unset", end, a_);
        showStates();
        return;
    }
    b_ = end;
    applySpan();
    showStates();
}

// Back to what the panel does without a span: its single-sentence loop when on, else the file.
void SpanDrill::clear() {
    // active() is worked out from the marks, so it is read before they are reset.
    bool was = active();
    a_ = b_ = -1;
    phase_ = Phase::Idle;
    if (was) panel_->setLoop(panel_->isLooping());
    showStates();
}

void SpanDrill::nextPause() {
    setPause(kPauses[(pauseIndex_ + 1) % 4]);
}

void SpanDrill::setPause(int seconds) {
    for (int i = 0; i < 4; ++i)
        if (kPauses[i] == seconds) pauseIndex_ = i;
    // A pass under way needs the new loop flag at once. A pause under way is left alone, because
    // applySpan would cut it short; its end time stays as first reckoned.
    if (active() && phase_ == Phase::Pass && ours()) applySpan();
    showStates();
}

void SpanDrill::skip(double seconds) {
    AudioEngine& audio = *AudioEngine::getInstance();
    double length = panel_->duration();
    double target = std::clamp(here() + seconds, 0.0, std::max(0.0, length));
    // With a span of 12.4 to 20, +5 s from 18 gives 23 and is held to 20.
    if (active()) target = std::clamp(target, a_, b_);
    // In the pause the file waits at B outside the span; a skip starts the next pass from there.
    if (active() && phase_ == Phase::Pausing) {
        // Read before playFrom starts the music, so that a paused file is paused again at the new
        // place.
        bool paused = audio.musicState() == MusicState::Paused;
        playFrom(target);
        if (paused) audio.pauseBackgroundMusic();
        return;
    }
    panel_->seekTo(target);
}

void SpanDrill::applySpan() {
    if (!active() || !ours()) return;
    AudioEngine& audio = *AudioEngine::getInstance();
    // The pass is over here, so new marks start a fresh one from A instead of changing the span in
    // place.
    if (phase_ == Phase::Pausing) {
        playFrom(a_);
        return;
    }
    audio.setMusicSpan(a_, b_, pauseSeconds() == 0);
    phase_ = Phase::Pass;
}

void SpanDrill::playFrom(double seconds) {
    // The loop flag is set only for a pause of 0; otherwise the engine must stop at B for step to
    // see it. std::clamp needs a_ no greater than b_, so call this only while active().
    AudioEngine::getInstance()->playMusicSpan(panel_->musicFile(), a_, b_, pauseSeconds() == 0,
                                              std::clamp(seconds, a_, b_));
    phase_ = Phase::Pass;
}

// A pass that ran out waits at B, paused, for the chosen time; play pressed in the pause starts
// the next pass at once.
void SpanDrill::step() {
    if (!active() || phase_ == Phase::Idle) return;
    // 跟读 plays its sentence and records on its own; the span waits for the next play.
    if (shadowBusy()) {
        phase_ = Phase::Idle;
        return;
    }
    AudioEngine& audio = *AudioEngine::getInstance();
    // ours() will not do here: it is false for a stopped file, and the panel's own file having
    // stopped is the very sign that a pass ended.
    bool mine = audio.musicName() == panel_->musicFile();
    MusicState state = mine ? audio.musicState() : MusicState::Stopped;
    int64_t now = stage::clock::nowMs();
    if (phase_ == Phase::Pass && state == MusicState::Stopped && mine) {
        audio.cueBackgroundMusic(panel_->musicFile(), b_);
        phase_ = Phase::Pausing;
        // A pause of 4 at 100000 ms resumes at 104000. The restart is in the other branch, so it
        // comes in a later step even when the pause is 0.
        resumeAtMs_ = now + pauseSeconds() * 1000;
    } else if (phase_ == Phase::Pausing && (state == MusicState::Playing || now >= resumeAtMs_)) {
        // Stopped also stands for another file having taken the engine; the drill then gives up
        // rather than take it back.
        if (state == MusicState::Stopped) {
            phase_ = Phase::Idle;
            return;
        }
        playFrom(a_);
    }
}

void SpanDrill::hold() {
    // No clock reaches this value, so only the Playing state can end the pause.
    if (phase_ == Phase::Pausing) resumeAtMs_ = std::numeric_limits<int64_t>::max();
}

bool SpanDrill::shadowBusy() const {
    for (stage::Node* child : panel_->getChildren()) {
        auto* shadow = dynamic_cast<ShadowBar*>(child);
        if (!shadow) continue;
        ShadowBar::Phase phase = shadow->phase();
        return phase != ShadowBar::Phase::Closed && phase != ShadowBar::Phase::Scored &&
               phase != ShadowBar::Phase::Failed;
    }
    return false;
}

bool SpanDrill::onKeyPressed(const stage::KeyEvent& event) {
    if (event.key == stage::Key::Left) {
        skip(-kSkip);
        return true;
    }
    if (event.key == stage::Key::Right) {
        skip(kSkip);
        return true;
    }
    return false;
}

void SpanDrill::showStates() {
    if (aButton_) aButton_->setColor(a_ >= 0 ? kAccent : kPale);
    if (bButton_) bButton_->setColor(b_ >= 0 ? kAccent : kPale);
    if (clearButton_) clearButton_->setColor(a_ >= 0 || b_ >= 0 ? kAccent : kPale);
    if (pauseTitle_ && pauseTitle_->getString() != pauseText(pauseSeconds()))
        pauseTitle_->setString(pauseText(pauseSeconds()));
    stage::Node* bar = panel_->progressBar();
    double length = panel_->duration();
    auto place = [&](stage::Sprite* tick, double at) {
        if (!tick) return;
        tick->setVisible(bar && at >= 0 && length > 0);
        if (!bar || length <= 0) return;
        // A at 50 s of 200 on a bar 400 wide at x = 100 puts the tick at 200. While the length is
        // 0 the ticks stay hidden until a later call.
        float x = bar->getPositionX() +
                  static_cast<float>(std::clamp(at / length, 0.0, 1.0)) * bar->getContentSize().width;
        tick->setPosition(x, bar->getPositionY());
    };
    place(aTick_, a_);
    place(bTick_, b_);
}

void SpanDrill::describe(stage::NodeInfo& info) const {
    Node::describe(info);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", a_);
    info.extra.emplace_back("spanStart", buf);
    std::snprintf(buf, sizeof buf, "%.3f", b_);
    info.extra.emplace_back("spanEnd", buf);
    info.extra.emplace_back("pause", std::to_string(pauseSeconds()));
    // Indexed by the enum's value, so the order must match Phase.
    const char* phases[] = {"\"idle\"", "\"pass\"", "\"pausing\""};
    info.extra.emplace_back("phase", phases[static_cast<int>(phase_)]);
}
