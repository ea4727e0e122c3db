/*
 * Opens a card over a page that plays one audio file sentence by sentence. Rows and the previous
 * and next buttons go through playCue to playFrom; the bar goes through seekTo. Position is not
 * stored here: step asks the sound engine and derives the highlighted row, bar and time from the
 * answer. The engine's state counts only while its music name is this panel's file, since the
 * channel is shared. An active span in SpanDrill takes precedence over sentence looping. open
 * notes where the page's music stood, and close cues it there again.
 */
#include "pages/IntensivePanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "pages/AudioPlayer.h"
#include "pages/ShadowBar.h"
#include "pages/SpanDrill.h"
#include "pages/TypedDictation.h"
#include "platform/AudioEngine.h"
#include "scene/Director.h"
#include "shell/CoverLayer.h"
#include "shell/Tags.h"
#include "shell/Theme.h"

using stage::AudioEngine;
using stage::MusicState;
using stage::Vec2;
using stage::ui::Button;

namespace {

constexpr stage::Color3B kAccent = screen::kOrange;
constexpr stage::Color3B kPale = screen::kPaleOrange;
constexpr stage::Color3B kRed = screen::kRed;
constexpr stage::Color4B kBlack = screen::kBlack;
constexpr stage::Color4B kGrey = screen::kQuietGrey;
constexpr stage::Color4B kWhiteText = screen::kWhite;
const char* const kRectImage = screen::kSquare;
const char* const kTextFont = screen::kPlainFont;
const char* const kUiFont = screen::kSansFont;
// Tells the student to tap twice, so the wording must agree with the count of 2 tested in
// rowTapped.
const char kHidden[] = "……（点两下显示）";

// A z of their own, above every panel the screens already open.
constexpr int kCoverTag = tagOf(Tag::StudyCover);
constexpr int kCoverZ = zOf(Z::StudyCover);
constexpr int kPanelTag = tagOf(Tag::StudyPanel);
constexpr int kPanelZ = zOf(Z::StudyPanel);

// The card's margins and bands, in points.
constexpr float kMargin = 20;     // card to screen edge, left and right
constexpr float kCardInset = 40;  // card to screen edge, top and bottom
constexpr float kTitleBand = 80;
// buildControls counts up from the card's bottom and puts its rows at 90, 170 and 245, so they
// stay below this line, where the list begins.
constexpr float kControlsTop = 355;  // from the screen's bottom: rows of buttons and the bar below
constexpr float kRowMinHeight = 70;

// The one open panel, held without a reference of its own. open refuses while it is set; close and
// onExit clear it, so it does not point at a panel that has left.
IntensivePanel* gOpen = nullptr;

// Takes points, while screen::rect takes multiples of a 100-point square: a width of 500 becomes a
// scale of 5.
stage::Sprite* rect(float w, float h, const stage::Color3B& color) {
    return screen::rect(w / 100, h / 100, color);
}

stage::Label* text(const std::string& s, const char* font, float size, const stage::Color4B& color) {
    stage::Label* label = stage::Label::createWithSystemFont(s, font, size);
    if (label) label->setTextColor(color);
    return label;
}

// Fractions are cut off, so 75.9 gives "1:15". The floor at zero matters because formattime would
// turn -5 into "0:0-5".
std::string clockText(double seconds) {
    return formattime(static_cast<int>(std::max(0.0, seconds)));
}

}  // namespace

// One sentence: a white row (pale orange while its sentence is heard), the speaker's letter on an
// orange square, the sentence in black, or a placeholder in dictation until tapped twice.
class CueRow : public stage::ui::Layout {
public:
    // Until autorelease the row belongs to this function alone, so a failed build deletes it
    // directly. After that the caller must add it to a parent to keep it.
    static CueRow* create(const Cue& cue, float width) {
        auto* row = new CueRow();
        if (!row->init() || !row->build(cue, width)) {
            delete row;
            return nullptr;
        }
        row->autorelease();
        return row;
    }

    void setHighlighted(bool on) {
        selected_ = on;
        if (button_) button_->setColor(on ? kPale : stage::Color3B::WHITE);
    }
    // The row keeps its own copy of the cue, so the sentence can be put back after the placeholder
    // has replaced it.
    void setTextShown(bool shown) {
        if (!label_) return;
        label_->setString(shown ? cue_.text : kHidden);
        label_->setTextColor(shown ? kBlack : kGrey);
    }
    // Taps since dictation was last switched; rowTapped counts them and setDictation sets them
    // back to zero.
    int taps = 0;

    const char* typeName() const override { return "CueRow"; }
    void describe(stage::NodeInfo& info) const override {
        Layout::describe(info);
        info.extra.emplace_back("cue", std::to_string(cue_.seq));
        if (selected_) info.selected = true;
    }

private:
    bool build(const Cue& cue, float width) {
        cue_ = cue;
        // The row is as tall as the whole sentence, so revealing it in dictation moves nothing.
        float wrap = width - 110;
        // The text starts at x 85 and wraps at width - 110, which leaves 25 points free on the
        // right. A height of 0 lets the label grow by as many lines as it needs.
        label_ = stage::Label::createWithSystemFont(cue.text, kTextFont, 28, stage::Size(wrap, 0));
        if (!label_) return false;
        // The 20 is padding above and below together: text 80 points tall gives a row of 100,
        // while text of 34 would give 54 and is raised to 70, enough for the 50-point badge.
        float h = std::max(kRowMinHeight, label_->getContentSize().height + 20);
        setContentSize(stage::Size(width, h));
        setAnchorPoint(Vec2(0, 0));
        button_ = Button::create(kRectImage);
        if (!button_) return false;
        button_->setAnchorPoint(Vec2(0, 0));
        // The button is 4 points shorter than the row and starts 2 points up, leaving a thin strip
        // above and below it.
        button_->setScale(width / 100, (h - 4) / 100);
        button_->setPosition(0, 2);
        addChild(button_, 0);
        if (stage::Sprite* badge = rect(50, 50, kAccent)) {
            badge->setPosition(40, h / 2);
            addChild(badge, 1);
        }
        // A cue without a speaker shows "N" on its badge.
        std::string who = cue.speaker.empty() ? std::string("N") : cue.speaker;
        if (stage::Label* letter = text(who, screen::kBoldFont, 30, kWhiteText)) {
            letter->setPosition(40, h / 2);
            addChild(letter, 2);
        }
        label_->setTextColor(kBlack);
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(85, h / 2);
        addChild(label_, 2);
        return true;
    }

    Cue cue_;
    Button* button_ = nullptr;
    stage::Label* label_ = nullptr;
    bool selected_ = false;
};

// The position over the whole file: a pale track, an orange fill and a knob. A touch on it, or a
// drag along it, asks for the time under the finger.
class ProgressBar : public stage::Node {
public:
    static ProgressBar* create(float width, std::function<void(double)> seek) {
        auto* bar = new ProgressBar();
        if (!bar->init() || !bar->build(width, std::move(seek))) {
            delete bar;
            return nullptr;
        }
        bar->autorelease();
        return bar;
    }

    // The fill and knob move in whole points, so playing moves them only now and then.
    void show(double fraction) {
        // Callers may pass a position slightly past the end; clamping keeps the fill and knob on
        // the track. With a width of 400, a fraction of 0.3333 puts the knob at 133.
        fraction_ = std::clamp(fraction, 0.0, 1.0);
        float x = std::round(static_cast<float>(fraction_) * width_);
        // The fill is a 100-point square, so x / 100 makes it x points wide and 0.12 keeps it as
        // high as the 12-point track.
        if (fill_) fill_->setScale(x / 100, 0.12f);
        if (knob_) knob_->setPosition(x, 0);
    }
    double fraction() const { return fraction_; }

    const char* typeName() const override { return "ProgressBar"; }
    void describe(stage::NodeInfo& info) const override {
        Node::describe(info);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", fraction_);
        info.extra.emplace_back("fraction", buf);
    }

private:
    bool build(float width, std::function<void(double)> seek) {
        width_ = width;
        seek_ = std::move(seek);
        setContentSize(stage::Size(width, 40));
        if (stage::Sprite* track = rect(width, 12, kPale)) {
            track->setAnchorPoint(Vec2(0, 0.5f));
            addChild(track, 0);
        }
        fill_ = rect(0, 12, kAccent);
        if (fill_) {
            fill_->setAnchorPoint(Vec2(0, 0.5f));
            addChild(fill_, 1);
        }
        knob_ = rect(16, 36, kAccent);
        if (knob_) addChild(knob_, 2);
        stage::TouchListener* listener = stage::TouchListener::create();
        listener->onTouchBegan = [this](stage::Touch* touch) {
            Vec2 at = convertToNodeSpace(touch->getLocation());
            // The touch area is larger than the thin track: 20 points past either end and 30 above
            // or below its middle line, which lies at y 0. Returning false leaves the touch to
            // other listeners; returning true claims its moves and end for this bar.
            if (!isVisibleOnStage() || at.x < -20 || at.x > width_ + 20 || std::abs(at.y) > 30) return false;
            seekAt(at.x);
            return true;
        };
        // A drag may leave the touch area once it has begun; seekAt holds it to the ends.
        listener->onTouchMoved = [this](stage::Touch* touch) {
            seekAt(convertToNodeSpace(touch->getLocation()).x);
        };
        listener->onTouchEnded = [this](stage::Touch* touch) {
            seekAt(convertToNodeSpace(touch->getLocation()).x);
        };
        // Keeps a touch claimed by the bar from also reaching the list or the page beneath.
        listener->setSwallowTouches(true);
        addTouchListener(listener);
        show(0);
        return true;
    }
    // Draws the new place first and then asks for it, so the knob follows the finger. On a
    // 400-point bar, x 430 gives 1 and x -15 gives 0.
    void seekAt(float x) {
        double fraction = std::clamp(static_cast<double>(x / width_), 0.0, 1.0);
        show(fraction);
        if (seek_) seek_(fraction);
    }

    // Starts at 1, not 0, because show and seekAt calculate with it and seekAt divides by it.
    float width_ = 1;
    double fraction_ = 0;
    stage::Sprite* fill_ = nullptr;
    stage::Sprite* knob_ = nullptr;
    std::function<void(double)> seek_;
};

// Returns null, before touching the music, if there is no frame, no cue or a panel is already
// open. The later code counts on at least one cue.
IntensivePanel* IntensivePanel::open(stage::Node* frame, AudioPlayer* player, const std::string& musicFile,
                                     std::vector<Cue> cues, int totalSeconds) {
    if (!frame || cues.empty() || gOpen) return nullptr;
    // The panel owns the one music channel from here on; the page's player only pauses, and what it
    // played is noted to be put back.
    AudioEngine& audio = *AudioEngine::getInstance();
    std::string pageFile;
    double pageAt = 0;
    if (player) {
        // Pausing first moves a playing player to mode 3, so the next test covers both a player
        // that was playing and one already paused. An idle player leaves pageFile empty and
        // nothing is put back later.
        if (player->btnMode() == 2) player->callback_pause(nullptr);
        if (player->btnMode() == 3) {
            pageFile = player->getFileName();
            // The engine's position is exact, but it belongs to the page only if its file is still
            // in the channel. Otherwise the player's own count serves, 12500 ms becoming 12.5 s.
            // Both must be read before the music is stopped below.
            pageAt = audio.musicName() == pageFile && audio.musicState() != MusicState::Stopped
                         ? audio.musicPosition()
                         : player->getElapsedMs() / 1000.0;
        }
    }
    audio.stopBackgroundMusic();

    auto* panel = new IntensivePanel();
    if (!panel->init() || !panel->build(musicFile, std::move(cues), totalSeconds)) {
        delete panel;
        stage::logWarning("逐句精听: the panel could not be built");
        return nullptr;
    }
    panel->autorelease();
    panel->pageFile_ = pageFile;
    panel->pageAt_ = pageAt;
    CoverLayer* cover = CoverLayer::create();
    if (cover) {
        // The callback holds a bare panel pointer, so the cover must go when the panel does; close
        // removes the two together.
        cover->setOnEscape([panel] { panel->close(); });
        frame->addChild(cover, kCoverZ, kCoverTag);
    }
    frame->addChild(panel, kPanelZ, kPanelTag);
    gOpen = panel;
    return panel;
}

IntensivePanel* IntensivePanel::current() {
    return gOpen;
}

bool IntensivePanel::build(const std::string& musicFile, std::vector<Cue> cues, int totalSeconds) {
    musicFile_ = musicFile;
    // rows_ is filled below in the order of cues_, so one index serves both. highlight, rowTapped
    // and playCue depend on that.
    cues_ = std::move(cues);
    totalSeconds_ = totalSeconds;
    stage::Size size = stage::Director::getInstance()->getVisibleSize();
    float w = size.width, h = size.height;
    setContentSize(size);

    // The card: an orange rim around white, an orange title band with the close button.
    if (stage::Sprite* rim = rect(w - 2 * kMargin, h - 2 * kCardInset, kAccent)) {
        rim->setPosition(w / 2, h / 2);
        addChild(rim, 0);
    }
    // Six points smaller than the rim and centred on it, so 3 points of orange show on each side.
    if (stage::Sprite* card = rect(w - 2 * kMargin - 6, h - 2 * kCardInset - 6, stage::Color3B::WHITE)) {
        card->setPosition(w / 2, h / 2);
        addChild(card, 1);
    }
    float titleY = h - kCardInset - kTitleBand / 2;
    if (stage::Sprite* band = rect(w - 2 * kMargin, kTitleBand, kAccent)) {
        band->setPosition(w / 2, titleY);
        addChild(band, 2);
    }
    if (stage::Label* title = text("逐句精听", kUiFont, 36, kWhiteText)) {
        title->setPosition(w / 2, titleY);
        addChild(title, 3);
    }
    if (Button* closeButton = addControl("关闭", w - kMargin - 70, titleY, 110, &IntensivePanel::close))
        closeButton->setColor(kRed);

    // The sentences, between the title band and the controls.
    float listX = kMargin + 10, listW = w - 2 * listX;
    // On a screen 960 points high the list runs from 355 to 830, a height of 475. The floor of 100
    // below keeps it usable on a very short screen.
    float listBottom = kControlsTop, listTop = h - kCardInset - kTitleBand - 10;
    list_ = stage::ui::ListView::create();
    if (!list_) return false;
    list_->setDirection(stage::ui::ScrollView::Direction::VERTICAL);
    list_->setBounceEnabled(true);
    list_->setTouchEnabled(true);
    list_->setAnchorPoint(Vec2(0, 0));
    list_->setContentSize(stage::Size(listW, std::max(100.0f, listTop - listBottom)));
    list_->setPosition(listX, listBottom);
    list_->setItemsMargin(6);
    for (const Cue& c : cues_) {
        CueRow* row = CueRow::create(c, listW);
        if (!row) return false;
        rows_.push_back(row);
        list_->pushBackCustomItem(row);
    }
    // Acts at the end of a selection, when the finger lifts, not when it first touches the row.
    list_->addEventListener([this](stage::Ref*, stage::ui::ListView::EventType type) {
        if (type == stage::ui::ListView::EventType::ON_SELECTED_ITEM_END) rowTapped();
    });
    addChild(list_, 3);

    buildControls(w, h);
    span_ = SpanDrill::attach(this);
    typed_ = TypedDictation::attach(this);
    ShadowBar::attach(this, musicFile);
    showStates();
    // close unschedules by this same key.
    schedule([this](float dt) { step(dt); }, "intensive");
    return true;
}

// Ties a button to a parameterless method of the panel; addButton takes any action.
Button* IntensivePanel::addControl(const std::string& title, float x, float y, float width,
                                   void (IntensivePanel::*action)()) {
    return addButton(title, x, y, width, [this, action] { (this->*action)(); });
}

// Returns null if the button cannot be made, and callers check for that before colouring it. The
// scale of 0.6 makes each button 60 points high.
Button* IntensivePanel::addButton(const std::string& title, float x, float y, float width,
                                  std::function<void()> action) {
    Button* button = Button::create(kRectImage);
    if (!button) return nullptr;
    button->setScale(width / 100, 0.6f);
    button->setPosition(x, y);
    button->setColor(kAccent);
    button->addClickEventListener([action](stage::Ref*) { action(); });
    addChild(button, 4);
    // The title stands beside the button, not in it, so the button's scale does not stretch it.
    if (stage::Label* label = text(title, kUiFont, 26, kWhiteText)) {
        label->setPosition(x, y);
        label->setTag(1);
        addChild(label, 5);
        // Lets showStates find the title of the play button, which is a sibling of the button and
        // not its child.
        titles_[button] = label;
    }
    return button;
}

// Two rows of buttons along the card's bottom, the progress bar above them; the switches on the right.
void IntensivePanel::buildControls(float w, float) {
    float left = kMargin + 20, right = w - kMargin - 20;
    float speedY = kCardInset + 50;
    // The order here must match kSpeeds, since showStates compares the current speed with kSpeeds
    // by button index.
    const char* names[] = {"0.75×", "1.0×", "1.25×"};
    void (IntensivePanel::*speeds[])() = {&IntensivePanel::speedSlow, &IntensivePanel::speedNormal,
                                          &IntensivePanel::speedFast};
    // With left at 40 the centres fall at 100, 235 and 370; buttons 120 wide at steps of 135 leave
    // gaps of 15.
    for (int i = 0; i < 3; ++i)
        speedButtons_.push_back(addControl(names[i], left + 60 + 135.0f * i, speedY, 120, speeds[i]));
    dictationButton_ = addControl("听写", right - 75, speedY, 150, &IntensivePanel::toggleDictation);

    float playY = speedY + 80;
    addControl("上一句", left + 60, playY, 120, &IntensivePanel::previous);
    playButton_ = addControl("播放", left + 195, playY, 120, &IntensivePanel::togglePlay);
    addControl("下一句", left + 330, playY, 120, &IntensivePanel::next);
    loopButton_ = addControl("单句循环", right - 75, playY, 150, &IntensivePanel::toggleLoop);

    float barY = playY + 75;
    // On a screen 720 wide the bar is 460 long and runs from 50 to 510, leaving 170 points before
    // the right edge at 680 for the time.
    float barW = w - 2 * left - 180;
    // The fraction becomes seconds at the moment of the touch, because duration can change once
    // the engine has the file.
    bar_ = ProgressBar::create(barW, [this](double fraction) { seekTo(fraction * duration()); });
    if (bar_) {
        bar_->setPosition(left + 10, barY);
        addChild(bar_, 4);
    }
    timeLabel_ = text("0:00 / 0:00", kUiFont, 26, kBlack);
    if (timeLabel_) {
        timeLabel_->setAnchorPoint(Vec2(1, 0.5f));
        timeLabel_->setPosition(right, barY);
        addChild(timeLabel_, 4);
    }
}

// Leaving with its scene (not through "关闭"), the panel still leaves normal speed behind; the page
// under it stops the music as it goes.
void IntensivePanel::onExit() {
    // After close gOpen is already null, so this part runs only when the panel leaves by another
    // way.
    if (gOpen == this) {
        gOpen = nullptr;
        stage::AudioEngine::getInstance()->setMusicSpeed(1.0f);
    }
    stage::Layer::onExit();
}

void IntensivePanel::close() {
    // close can be called from the panel's own button, and removeFromParent may drop the last
    // reference. The guard keeps the object alive until the method returns.
    stage::RefGuard<IntensivePanel> keep(this);
    AudioEngine& audio = *AudioEngine::getInstance();
    audio.stopBackgroundMusic();
    audio.setMusicSpeed(1.0f);
    // The page's player is in its paused mode, and its resume only resumes the channel without
    // naming a file. So the channel must hold the page's file, at its old place, before the page
    // is used again.
    if (!pageFile_.empty()) audio.cueBackgroundMusic(pageFile_, pageAt_);
    unschedule("intensive");
    // Cleared before the removal, so that onExit does not repeat the clean-up.
    if (gOpen == this) gOpen = nullptr;
    if (stage::Node* frame = getParent()) {
        if (stage::Node* cover = frame->getChildByTag(kCoverTag)) cover->removeFromParent();
    }
    removeFromParent();
}

void IntensivePanel::pause() {
    AudioEngine::getInstance()->pauseBackgroundMusic();
    if (span_) span_->hold();
    showStates();
}

stage::Node* IntensivePanel::progressBar() const {
    return bar_;
}

// Takes the best source at hand: the engine's length if it holds this file, then the total given
// at opening, then the end of the last cue, where an endMs of 61500 gives 61.5.
double IntensivePanel::duration() const {
    double known = AudioEngine::getInstance()->musicDuration();
    if (known > 0 && AudioEngine::getInstance()->musicName() == musicFile_) return known;
    if (totalSeconds_ > 0) return totalSeconds_;
    return cues_.empty() ? 0.0 : cues_.back().endMs / 1000.0;
}

// Finds the last cue that starts at or before the time. With starts at 0, 4000 and 9000 ms, 5.0 s
// gives 1; a pause between sentences still belongs to the one before, and a time before the first
// start gives -1. The small tolerance lets a cue's own start find that cue despite rounding.
long IntensivePanel::cueAt(double seconds) const {
    long found = -1;
    for (size_t i = 0; i < cues_.size(); ++i)
        if (cues_[i].startMs / 1000.0 <= seconds + 1e-6) found = static_cast<long>(i);
    return found;
}

// Starts the music at the given second and brings the display up to date at once. A cueIndex of -1
// means no sentence: nothing is highlighted and sentence looping does not apply.
void IntensivePanel::playFrom(double seconds, long cueIndex) {
    AudioEngine& audio = *AudioEngine::getInstance();
    // The whole file stays the span (a seek later goes anywhere), unless one sentence repeats or
    // an A–B span is set.
    if (span_ && span_->active()) {
        span_->playFrom(seconds);
    } else if (loop_ && cueIndex >= 0) {
        const Cue& c = cue(cueIndex);
        audio.playMusicSpan(musicFile_, c.startMs / 1000.0, c.endMs / 1000.0, true, seconds);
    } else {
        audio.playMusicSpan(musicFile_, 0, 0, false, seconds);
    }
    // Marks the music as running, so that step notices its end even if it stops before step has
    // run once.
    wasStopped_ = false;
    highlight(cueIndex);
    showPosition(seconds);
    showStates();
}

void IntensivePanel::playCue(long index) {
    if (index < 0 || index >= static_cast<long>(cues_.size())) return;
    playFrom(cue(index).startMs / 1000.0, index);
}

// With nothing highlighted (-1) this plays the first sentence, and on the first sentence it plays
// that again.
void IntensivePanel::previous() {
    playCue(std::max(0L, highlighted_ - 1));
}

// With nothing highlighted this plays sentence 0; on the last sentence it repeats the last.
void IntensivePanel::next() {
    playCue(std::min(static_cast<long>(cues_.size()) - 1, highlighted_ + 1));
}

void IntensivePanel::togglePlay() {
    AudioEngine& audio = *AudioEngine::getInstance();
    // Another file in the channel counts as stopped, so the button starts this panel's file and
    // does not pause or resume the other.
    switch (audio.musicName() == musicFile_ ? audio.musicState() : MusicState::Stopped) {
        case MusicState::Playing:
            audio.pauseBackgroundMusic();
            break;
        case MusicState::Paused:
            audio.resumeBackgroundMusic();
            break;
        case MusicState::Stopped:
            // After the end nothing is highlighted, and play starts from the beginning.
            if (highlighted_ >= 0)
                playCue(highlighted_);
            else
                playFrom(0, cueAt(0));
            break;
    }
    showStates();
}

// Changes the span of the music in place, without restarting it. While stopped it only stores the
// switch, which playFrom reads at the next start; an active A–B span is left as it is.
void IntensivePanel::setLoop(bool on) {
    loop_ = on;
    AudioEngine& audio = *AudioEngine::getInstance();
    if (audio.musicName() == musicFile_ && audio.musicState() != MusicState::Stopped &&
        !(span_ && span_->active())) {
        // Before the first sentence both lookups give -1: the whole file stays the span, and
        // looping takes hold with the next sentence played.
        long index = highlighted_ >= 0 ? highlighted_ : cueAt(audio.musicPosition());
        if (on && index >= 0)
            audio.setMusicSpan(cue(index).startMs / 1000.0, cue(index).endMs / 1000.0, true);
        else
            audio.setMusicSpan(0, 0, false);
    }
    showStates();
}

// The speed is not stored here: showStates reads it back from the engine to colour the buttons.
void IntensivePanel::setSpeed(float speed) {
    AudioEngine::getInstance()->setMusicSpeed(speed);
    showStates();
}

// Each switch starts afresh: tap counts return to zero, and sentences already revealed are hidden
// again when dictation is turned on.
void IntensivePanel::setDictation(bool on) {
    dictation_ = on;
    for (CueRow* row : rows_) {
        row->taps = 0;
        row->setTextShown(!on);
    }
    showStates();
}

void IntensivePanel::seekTo(double seconds) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    seconds = std::clamp(seconds, 0.0, std::max(0.0, duration()));
    AudioEngine& audio = *AudioEngine::getInstance();
    long index = cueAt(seconds);
    // With this file not loaded or already ended there is nothing to seek in, so playing starts at
    // the chosen place.
    if (audio.musicName() != musicFile_ || audio.musicState() == MusicState::Stopped) {
        playFrom(seconds, index);
        return;
    }
    // Looping one sentence, a seek elsewhere repeats the sentence found there.
    if (loop_ && index >= 0 && !(span_ && span_->active()))
        audio.setMusicSpan(cue(index).startMs / 1000.0, cue(index).endMs / 1000.0, true);
    audio.seekMusic(seconds);
    highlight(index);
    showPosition(seconds);
    showStates();
}

// Every valid tap plays the sentence. In dictation the first tap only plays it and the second also
// shows its text; the count goes up only when dictation is on and typing is off, because the
// condition stops at the first false part.
void IntensivePanel::rowTapped() {
    long index = list_ ? list_->getCurSelectedIndex() : -1;
    if (index < 0 || index >= static_cast<long>(rows_.size())) return;
    CueRow* row = rows_[static_cast<size_t>(index)];
    // Typing it, the student replays a sentence as often as needed without its text showing.
    if (dictation_ && !(typed_ && typed_->isOn()) && ++row->taps >= 2) row->setTextShown(true);
    playCue(index);
}

// Returns at once if nothing changes, so step can call it every time and the list scrolls only
// when the sentence changes. An index of -1 clears the old row and lights no other.
void IntensivePanel::highlight(long index) {
    if (index == highlighted_) return;
    if (highlighted_ >= 0 && highlighted_ < static_cast<long>(rows_.size()))
        rows_[static_cast<size_t>(highlighted_)]->setHighlighted(false);
    highlighted_ = index;
    if (index >= 0 && index < static_cast<long>(rows_.size())) {
        rows_[static_cast<size_t>(index)]->setHighlighted(true);
        keepInView(index);
    }
}

// Only when the row is out of the window, and never against a finger on the list.
void IntensivePanel::keepInView(long index) {
    if (!list_ || list_->isScrolling()) return;
    CueRow* row = rows_[static_cast<size_t>(index)];
    float window = list_->getContentSize().height;
    float inner = list_->getInnerContainerSize().height;
    float offset = list_->getInnerContainerPosition().y;
    // Rows are anchored at their lower left, so their y is the bottom edge inside the inner
    // container; adding the container's offset gives the place in the window.
    float bottom = row->getPositionY(), top = bottom + row->getContentSize().height;
    if (offset + bottom >= 0 && offset + top <= window) return;
    // Centres the row: in a window of 475, a row from 1000 to 1070 wants an offset of 237.5 - 1035
    // = -797.5. The clamp stops at the list's ends, -1525 to 0 for an inner height of 2000, and
    // needs an inner height no smaller than the window.
    float wanted = window / 2 - (bottom + top) / 2;
    list_->setInnerContainerPosition(Vec2(0, std::clamp(wanted, window - inner, 0.0f)));
}

// What moves while it plays is drawn at most four times a second (the bar in whole points, the time
// once a second), and at once when the sentence heard changes; the end of the file leaves no row
// highlighted.
void IntensivePanel::step(float) {
    if (span_) span_->step();
    AudioEngine& audio = *AudioEngine::getInstance();
    bool ours = audio.musicName() == musicFile_;
    MusicState state = ours ? audio.musicState() : MusicState::Stopped;
    double position = state == MusicState::Stopped ? 0.0 : audio.musicPosition();
    // True only for the one step in which the music goes from running to stopped. Later steps
    // leave the highlight alone, so a row chosen after the end is not cleared again.
    bool ended = state == MusicState::Stopped && !wasStopped_;
    wasStopped_ = state == MusicState::Stopped;
    long heard = highlighted_;
    if (state != MusicState::Stopped) heard = cueAt(position);
    if (ended) heard = -1;
    bool moved = heard != highlighted_;
    highlight(heard);
    int64_t now = stage::clock::nowMs();
    // While the music is not playing, the position is shown at each step; while it plays, only
    // after 250 ms or when the sentence changes.
    if (moved || ended || state != MusicState::Playing || shownAtMs_ < 0 || now - shownAtMs_ >= 250)
        showPosition(position);
    showStates();
}

void IntensivePanel::showPosition(double position) {
    // Set here, so a seek or a new start also begins the 250 ms wait afresh.
    shownAtMs_ = stage::clock::nowMs();
    double length = duration();
    // A length of 0 would divide by zero, so the bar then stays at its start.
    if (bar_) bar_->show(length > 0 ? position / length : 0);
    if (timeLabel_) {
        std::string wanted = clockText(position) + " / " + clockText(length);
        if (timeLabel_->getString() != wanted) timeLabel_->setString(wanted);
    }
}

// Switches show their state by their colour: orange when on, pale when off.
void IntensivePanel::showStates() {
    AudioEngine& audio = *AudioEngine::getInstance();
    bool playing = audio.musicName() == musicFile_ && audio.musicState() == MusicState::Playing;
    if (playButton_) {
        auto it = titles_.find(playButton_);
        if (it != titles_.end()) {
            const char* wanted = playing ? "暂停" : "播放";
            if (it->second->getString() != wanted) it->second->setString(wanted);
        }
    }
    if (loopButton_) loopButton_->setColor(loop_ ? kAccent : kPale);
    if (dictationButton_) dictationButton_->setColor(dictation_ ? kAccent : kPale);
    float speed = audio.musicSpeed();
    // Speeds are floats, so they are compared within 0.01; a speed that matches none of kSpeeds
    // leaves these buttons pale.
    for (size_t i = 0; i < speedButtons_.size(); ++i)
        if (speedButtons_[i])
            speedButtons_[i]->setColor(std::abs(speed - kSpeeds[i]) < 0.01f ? kAccent : kPale);
}
