#include "pages/ShadowBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "bank/ShadowBook.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "pages/IntensivePanel.h"
#include "platform/AudioCapture.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "scene/Director.h"
#include "scene/Sprite.h"
#include "shell/MusicManage.h"
#include "shell/RecordPermission.h"
#include "shell/ScreenParts.h"
#include "shell/Tags.h"

using stage::AudioCapture;
using stage::AudioEngine;
using stage::CaptureState;
using stage::Vec2;
using stage::speech::MarkedWord;
using stage::speech::ScoreProblem;
using stage::speech::SentenceScore;
using stage::ui::Button;

namespace {

constexpr stage::Color4B kBlue = screen::kBlue;
constexpr stage::Color4B kGreyText = screen::kQuietGrey;
constexpr stage::Color4B kWhiteText = screen::kWhite;
const char* const kRectImage = screen::kSquare;
const char* const kUiFont = screen::kSansFont;
const char* const kWordFont = screen::kPlainFont;
const char kStartCue[] = "touch.mp3";
const char kRefused[] = "没有录音权限：跟读要用麦克风，可在系统设置里允许";

// The panel's own measures: its card's margins and its title band (its controls end where its list
// begins).
constexpr float kMargin = 20;
constexpr float kCardInset = 40;
constexpr float kTitleBand = 80;
// The bar: as wide as the panel's list, above the controls.
constexpr float kListInset = 30;
constexpr float kBarHeight = 220;
constexpr float kGap = 10;
constexpr int kBarZ = 6;

// A reading gets twice the sentence's own time, and never less than this.
constexpr double kMinRecordSeconds = 3.0;

// The screens' own rectangle, sized in points.
stage::Sprite* rect(float w, float h, const stage::Color3B& color) {
    return screen::rect(w / 100, h / 100, color);
}

stage::Label* text(const std::string& s, const char* font, float size, const stage::Color4B& color) {
    return screen::label(s, font, size, Vec2(), color);
}

// One recogniser for the process, made again only when the assets it loads from or the writable
// directory move (a new run in the same process, as tests make).
stage::speech::SentenceScorer& scorer() {
    static std::unique_ptr<stage::speech::SentenceScorer> instance;
    static std::string loadedFrom;
    stage::FileUtils* files = stage::FileUtils::getInstance();
    std::string dict = files->fullPathForFilename("speech/bank.dict");
    std::string work = files->getWritablePath();
    if (work.empty()) work = ".";
    if (!instance || loadedFrom != dict + "\n" + work) {
        // The model lies beside the dictionary.
        std::string model = (std::filesystem::path(dict).parent_path() / "en-us").string();
        instance = std::make_unique<stage::speech::SentenceScorer>(model, dict, work);
        loadedFrom = dict + "\n" + work;
    }
    return *instance;
}

std::string problemText(ScoreProblem problem) {
    switch (problem) {
        case ScoreProblem::NoSound:
            return "没有听到声音，请靠近麦克风再试一次";
        case ScoreProblem::NothingToScore:
            return "这一句没有可以评分的单词";
        case ScoreProblem::NoModel:
            return "评分模型不可用，无法评分";
        case ScoreProblem::None:
            break;
    }
    return {};
}

const char* phaseName(ShadowBar::Phase phase) {
    switch (phase) {
        case ShadowBar::Phase::Closed:
            return "closed";
        case ShadowBar::Phase::Model:
            return "model";
        case ShadowBar::Phase::Permission:
            return "permission";
        case ShadowBar::Phase::Recording:
            return "recording";
        case ShadowBar::Phase::Scoring:
            return "scoring";
        case ShadowBar::Phase::Scored:
            return "scored";
        case ShadowBar::Phase::Failed:
            return "failed";
    }
    return "";
}

int gTakes = 0;
ShadowBar* gBar = nullptr;

}  // namespace

ShadowBar* ShadowBar::attach(IntensivePanel* panel, const std::string& musicFile) {
    if (!panel) return nullptr;
    auto* bar = new ShadowBar();
    if (!bar->init() || !bar->build(panel, musicFile)) {
        delete bar;
        stage::logWarning("跟读: the bar could not be built");
        return nullptr;
    }
    bar->autorelease();
    panel->addChild(bar, kBarZ);
    gBar = bar;
    return bar;
}

void ShadowBar::interrupt() {
    ShadowBar* bar = gBar;
    if (!bar || (bar->phase_ != Phase::Model && bar->phase_ != Phase::Recording)) return;
    AudioCapture::getInstance()->cancel();
    bar->fail("跟读被打断了，请点“重来”");
}

ShadowBar::~ShadowBar() {
    if (gBar == this) gBar = nullptr;
    // A score still being worked out is waited for: its thread reads what this bar handed it.
    job_.reset();
}

bool ShadowBar::build(IntensivePanel* panel, const std::string& musicFile) {
    panel_ = panel;
    musicFile_ = musicFile;
    stage::Size size = stage::Director::getInstance()->getVisibleSize();
    float w = size.width, h = size.height;
    float width = w - 2 * kListInset;
    // The bar itself spans nothing: "跟读" stands in the title band, the card over the list.
    card_ = stage::Node::create();
    if (!card_) return false;
    card_->setContentSize(stage::Size(width, kBarHeight));
    stage::ui::ListView* list = panel->getList();
    card_->setPosition(kListInset, list ? list->getPositionY() : 0.0f);

    // "跟读" in the title band, across from "关闭": white on the orange band, so it reads as a
    // different kind of control from the panel's own.
    float titleY = h - kCardInset - kTitleBand / 2;
    Button* start = Button::create(kRectImage);
    if (!start) return false;
    start->setScale(1.1f, 0.6f);
    start->setPosition(kMargin + 70, titleY);
    start->addClickEventListener([this](stage::Ref*) { begin(); });
    addChild(start, 0);
    if (stage::Label* title = text("跟读", kUiFont, 26, screen::opaque(screen::kOrange))) {
        title->setPosition(kMargin + 70, titleY);
        addChild(title, 1);
    }

    if (stage::Sprite* rim = rect(width, kBarHeight, screen::kOrange)) {
        rim->setAnchorPoint(Vec2(0, 0));
        card_->addChild(rim, 0);
    }
    if (stage::Sprite* card = rect(width - 6, kBarHeight - 6, stage::Color3B::WHITE)) {
        card->setAnchorPoint(Vec2(0, 0));
        card->setPosition(3, 3);
        card_->addChild(card, 1);
    }
    status_ = text("", kUiFont, 24, screen::kBlack);
    if (status_) {
        status_->setAnchorPoint(Vec2(0, 0.5f));
        status_->setPosition(15, kBarHeight - 25);
        card_->addChild(status_, 2);
    }
    scoreLabel_ = text("", screen::kBoldFont, 30, screen::opaque(screen::kOrange));
    if (scoreLabel_) {
        scoreLabel_->setAnchorPoint(Vec2(1, 0.5f));
        scoreLabel_->setPosition(width - 15, kBarHeight - 25);
        card_->addChild(scoreLabel_, 2);
    }
    // The microphone's level while recording: a pale track, a red fill.
    meter_ = stage::Node::create();
    if (meter_) {
        meter_->setPosition(15, kBarHeight - 50);
        if (stage::Sprite* track = rect(width - 30, 6, screen::kPaleOrange)) {
            track->setAnchorPoint(Vec2(0, 0.5f));
            meter_->addChild(track, 0);
        }
        meterFill_ = rect(0, 6, screen::kRed);
        if (meterFill_) {
            meterFill_->setAnchorPoint(Vec2(0, 0.5f));
            meter_->addChild(meterFill_, 1);
        }
        meter_->setVisible(false);
        card_->addChild(meter_, 2);
    }
    words_ = stage::Node::create();
    if (!words_) return false;
    card_->addChild(words_, 2);

    // Five buttons of 100 points along the card's foot, evenly spaced.
    const float pitch = (width - 30 - 100) / 4;
    modelButton_ = addButton("原声", 65, 32, 100, &ShadowBar::playModel);
    takeButton_ = addButton("我的", 65 + pitch, 32, 100, &ShadowBar::playTake);
    againButton_ = addButton("重来", 65 + 2 * pitch, 32, 100, &ShadowBar::again);
    againTitle_ = titles_.empty() ? nullptr : titles_.back();
    bothButton_ = addButton("对比", 65 + 3 * pitch, 32, 100, &ShadowBar::playBoth);
    if (Button* closeButton = addButton("收起", 65 + 4 * pitch, 32, 100, &ShadowBar::close))
        closeButton->setColor(screen::kRed);

    card_->setVisible(false);
    addChild(card_, 2);

    // What the student read back before, on the rows.
    audio_ = musicFile_.substr(0, musicFile_.rfind('.'));
    for (const auto& [seq, kept] : ShadowBook::scoresOf(audio_))
        for (long i = 0; i < static_cast<long>(panel->cueCount()); ++i)
            if (panel->cue(i).seq == seq) tagRow(i, kept.heard, kept.scored);
    schedule([this](float dt) { step(dt); }, "shadow");
    return true;
}

Button* ShadowBar::addButton(const std::string& title, float x, float y, float width,
                             void (ShadowBar::*action)()) {
    Button* button = Button::create(kRectImage);
    if (!button) return nullptr;
    button->setScale(width / 100, 0.5f);
    button->setPosition(x, y);
    button->setColor(screen::kOrange);
    button->addClickEventListener([this, action](stage::Ref*) { (this->*action)(); });
    card_->addChild(button, 3);
    if (stage::Label* label = text(title, kUiFont, 24, kWhiteText)) {
        label->setPosition(x, y);
        card_->addChild(label, 4);
        titles_.push_back(label);
    }
    return button;
}

// The sentence being heard; when none is (the panel clears its highlight when the music stops), the
// one the bar last read, else the first.
void ShadowBar::begin() {
    if (!panel_ || panel_->cueCount() == 0) return;
    long heard = panel_->highlighted();
    beginAt(heard >= 0 ? heard : std::max(0L, sentence_));
}

void ShadowBar::beginAt(long index) {
    if (index < 0 || index >= static_cast<long>(panel_->cueCount())) return;
    AudioCapture::getInstance()->cancel();
    job_.reset();
    takeAfterMs_ = 0;
    sentence_ = index;
    score_ = SentenceScore();
    score_.words = stage::speech::splitSentence(panel_->cue(sentence_).text);
    if (scoreLabel_) scoreLabel_->setString("");
    open(true);
    layOutWords();
    playModel();
    const Cue& c = panel_->cue(sentence_);
    double speed = std::max(0.1f, AudioEngine::getInstance()->musicSpeed());
    modelEndsMs_ = double(stage::clock::nowMs()) + (c.endMs - c.startMs) / speed + 200;
    phase_ = Phase::Model;
    setStatus("听原句……");
    showButtons();
}

void ShadowBar::playModel() {
    if (!panel_ || sentence_ < 0 || phase_ == Phase::Recording) return;
    const Cue& c = panel_->cue(sentence_);
    AudioEngine::getInstance()->playMusicSpan(musicFile_, c.startMs / 1000.0, c.endMs / 1000.0, false);
}

void ShadowBar::playTake() {
    if (!hasTake_ || phase_ == Phase::Recording || phase_ == Phase::Model) return;
    takeAfterMs_ = 0;
    AudioEngine::getInstance()->playBackgroundMusic(takeFile_, false);
}

void ShadowBar::playBoth() {
    if (!hasTake_ || phase_ == Phase::Recording || phase_ == Phase::Model) return;
    playModel();
    const Cue& c = panel_->cue(sentence_);
    double speed = std::max(0.1f, AudioEngine::getInstance()->musicSpeed());
    takeAfterMs_ = double(stage::clock::nowMs()) + (c.endMs - c.startMs) / speed + 300;
}

// 重来 reads the bar's own sentence again, whatever the panel highlights now.
void ShadowBar::again() {
    if (phase_ == Phase::Recording)
        finishRecording();
    else if (panel_)
        beginAt(std::max(0L, sentence_));
}

void ShadowBar::finishRecording() {
    if (phase_ == Phase::Recording) AudioCapture::getInstance()->stop();
}

void ShadowBar::close() {
    if (phase_ == Phase::Closed) return;
    if (phase_ == Phase::Recording) AudioCapture::getInstance()->cancel();
    AudioEngine& audio = *AudioEngine::getInstance();
    if ((hasTake_ && audio.musicName() == takeFile_) || phase_ == Phase::Model) audio.stopBackgroundMusic();
    phase_ = Phase::Closed;
    takeAfterMs_ = 0;
    open(false);
}

void ShadowBar::onExit() {
    if (phase_ == Phase::Recording) AudioCapture::getInstance()->cancel();
    if (gBar == this) gBar = nullptr;
    stage::Node::onExit();
}

// The list gives the bar its height while the bar is open, and gets it back after.
void ShadowBar::open(bool on) {
    stage::ui::ListView* list = panel_ ? panel_->getList() : nullptr;
    if (!card_ || on == card_->isVisible()) return;
    card_->setVisible(on);
    if (!list) return;
    if (on) {
        listBottom_ = list->getPositionY();
        listHeight_ = list->getContentSize().height;
        float raise = kBarHeight + kGap;
        list->setContentSize(
            stage::Size(list->getContentSize().width, std::max(100.0f, listHeight_ - raise)));
        list->setPosition(list->getPositionX(), listBottom_ + raise);
    } else {
        list->setContentSize(stage::Size(list->getContentSize().width, listHeight_));
        list->setPosition(list->getPositionX(), listBottom_);
    }
}

void ShadowBar::step(float) {
    AudioCapture& capture = *AudioCapture::getInstance();
    switch (phase_) {
        case Phase::Model:
            if (double(stage::clock::nowMs()) >= modelEndsMs_) startRecording();
            break;
        case Phase::Scored:
        case Phase::Failed:
            // 对比: the take follows the model, unless something else took the music meanwhile.
            if (takeAfterMs_ > 0 && double(stage::clock::nowMs()) >= takeAfterMs_) {
                bool modelStill = AudioEngine::getInstance()->musicName() == musicFile_;
                takeAfterMs_ = 0;
                if (modelStill) playTake();
            }
            break;
        case Phase::Permission:
            switch (RecordPermission::state()) {
                case RecordPermission::State::Granted:
                    beginCapture();
                    break;
                case RecordPermission::State::Refused:
                    fail(kRefused);
                    break;
                case RecordPermission::State::Asking:
                    break;
            }
            break;
        case Phase::Recording:
            capture.update();
            if (meterFill_)
                meterFill_->setScale((card_->getContentSize().width - 30) * capture.level() / 100, 0.06f);
            if (capture.state() == CaptureState::Done) startScoring();
            break;
        case Phase::Scoring:
            // Headless runs take the score at the next frame, so a script sees the same frames each time.
            if (job_ && (stage::clock::isVirtual() || job_->ready())) showScore(job_->take());
            break;
        default:
            break;
    }
}

// The first recording asks for the microphone; the answer may come frames later.
void ShadowBar::startRecording() {
    AudioEngine::getInstance()->stopBackgroundMusic();
    switch (RecordPermission::request()) {
        case RecordPermission::State::Granted:
            beginCapture();
            return;
        case RecordPermission::State::Refused:
            fail(kRefused);
            return;
        case RecordPermission::State::Asking:
            phase_ = Phase::Permission;
            setStatus("请允许使用麦克风……");
            showButtons();
            return;
    }
}

void ShadowBar::beginCapture() {
    const Cue& c = panel_->cue(sentence_);
    double seconds = std::max(kMinRecordSeconds, 2.0 * (c.endMs - c.startMs) / 1000.0);
    AudioCapture& capture = *AudioCapture::getInstance();
    if (!capture.start(seconds)) {
        fail("没有可用的麦克风，无法录音");
        return;
    }
    MusicManage::playEffectByName(kStartCue);
    phase_ = Phase::Recording;
    if (meter_) meter_->setVisible(true);
    setStatus("请跟读（说完停一下，或点“结束”）");
    showButtons();
}

void ShadowBar::startScoring() {
    AudioCapture& capture = *AudioCapture::getInstance();
    if (meter_) meter_->setVisible(false);
    // A name of its own per take, since the audio engine keeps the last file it played loaded by
    // name; only the newest take is kept, whichever run made the others.
    std::string dir = stage::FileUtils::getInstance()->getWritablePath() + "shadow";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    takeFile_ = dir + "/take-" + std::to_string(++gTakes) + ".wav";
    hasTake_ = capture.saveWav(takeFile_);
    std::vector<std::filesystem::path> older;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind("take-", 0) == 0 && entry.path().string() != takeFile_)
            older.push_back(entry.path());
    for (const auto& path : older) std::filesystem::remove(path, ec);
    fullLength_ = capture.endReason() == stage::CaptureEnd::MaxLength;
    job_ =
        std::make_unique<stage::speech::ScoreJob>(scorer(), panel_->cue(sentence_).text, capture.samples());
    capture.cancel();
    phase_ = Phase::Scoring;
    setStatus("评分中……");
    showButtons();
}

void ShadowBar::showScore(SentenceScore score) {
    job_.reset();
    score_ = std::move(score);
    if (!score_.ok()) {
        stage::log("跟读: no score for sentence %ld: %s", sentence_, score_.error.c_str());
        // The words stay as the sentence has them, unmarked.
        for (MarkedWord& w : score_.words) w.scored = false;
        layOutWords();
        fail(problemText(score_.problem));
        return;
    }
    stage::log("跟读: sentence %ld, %d of %d words heard (heard: \"%s\")", sentence_, score_.heard,
               score_.scored, score_.recognised.c_str());
    phase_ = Phase::Scored;
    ShadowScore kept;
    kept.heard = score_.heard;
    kept.scored = score_.scored;
    kept.marks = marks();
    ShadowBook::save(audio_, panel_->cue(sentence_).seq, kept);
    tagRow(sentence_, score_.heard, score_.scored);
    if (scoreLabel_) scoreLabel_->setString(scoreText());
    // A take that ran to its end is said so: the student may have gone on past the sentence.
    setStatus(fullLength_ ? "录满时长，已自动停止" : "蓝色：听出来了　红色：没听出来");
    layOutWords();
    showButtons();
}

void ShadowBar::fail(const std::string& message) {
    phase_ = Phase::Failed;
    if (meter_) meter_->setVisible(false);
    setStatus(message);
    showButtons();
}

void ShadowBar::setStatus(const std::string& s) {
    statusText_ = s;
    if (status_) status_->setString(s);
}

std::string ShadowBar::scoreText() const {
    if (phase_ != Phase::Scored) return {};
    return std::to_string(score_.heard) + "/" + std::to_string(score_.scored) + " " + verdict(score_.share());
}

const char* ShadowBar::verdict(double share) {
    if (share >= 0.9) return "很棒";
    if (share >= 0.7) return "不错";
    if (share >= 0.4) return "加油";
    return "再练";
}

// The sentence's words in reading order, wrapped to the bar's width, in two sizes: a long sentence
// gets the smaller one so that it fits above the buttons.
void ShadowBar::layOutWords() {
    if (!words_) return;
    words_->removeAllChildren();
    float width = card_->getContentSize().width - 30;
    const float top = kBarHeight - 62, bottom = 58;
    for (float size : {26.0f, 22.0f}) {
        words_->removeAllChildren();
        float line = size * 1.25f, x = 0, y = top;
        bool fits = true;
        for (const MarkedWord& w : score_.words) {
            bool marked = phase_ == Phase::Scored && w.scored;
            // In dictation the sentence stays hidden until the score shows it.
            if (phase_ != Phase::Scored && phase_ != Phase::Failed && panel_ && panel_->isDictation()) break;
            stage::Color4B color = !marked   ? (phase_ == Phase::Scored ? kGreyText : screen::kBlack)
                                   : w.heard ? kBlue
                                             : screen::opaque(screen::kRed);
            stage::Label* label = text(w.text, kWordFont, size, color);
            if (!label) continue;
            float lw = label->getContentSize().width;
            if (x > 0 && x + lw > width) {
                x = 0;
                y -= line;
            }
            label->setAnchorPoint(Vec2(0, 1));
            label->setPosition(15 + x, y);
            words_->addChild(label);
            x += lw + size * 0.35f;
        }
        if (y - line < bottom) fits = false;
        if (fits) break;
    }
}

void ShadowBar::showButtons() {
    bool busy = phase_ == Phase::Model || phase_ == Phase::Permission || phase_ == Phase::Recording ||
                phase_ == Phase::Scoring;
    auto enable = [](Button* b, bool on) {
        if (!b) return;
        b->setEnabled(on);
        b->setColor(on ? screen::kOrange : screen::kPaleOrange);
    };
    enable(modelButton_, !busy);
    enable(takeButton_, !busy && hasTake_);
    enable(bothButton_, !busy && hasTake_);
    // While recording, the third button ends the take.
    bool recording = phase_ == Phase::Recording;
    if (againButton_) {
        againButton_->setEnabled(recording || !busy);
        againButton_->setColor(recording ? screen::kRed : busy ? screen::kPaleOrange : screen::kOrange);
    }
    if (againTitle_) againTitle_->setString(recording ? "结束" : "重来");
}

std::string ShadowBar::marks() const {
    std::string out;
    for (const MarkedWord& w : score_.words) out += !w.scored ? '-' : w.heard ? '1' : '0';
    return out;
}

// A small tag over the foot of the row's speaker badge: blue when most words came through, red
// while the sentence is still weak.
void ShadowBar::tagRow(long index, int heard, int scored) {
    stage::ui::ListView* list = panel_ ? panel_->getList() : nullptr;
    stage::Node* row = list ? list->getItem(index) : nullptr;
    if (!row || scored <= 0) return;
    if (stage::Node* old = row->getChildByTag(tagOf(Tag::ShadowRowScore))) old->removeFromParent();
    float h = row->getContentSize().height;
    bool good = double(heard) / scored >= 0.7;
    stage::Node* tag = stage::Node::create();
    if (!tag) return;
    tag->setPosition(40, h / 2 - 26);
    row->addChild(tag, 3, tagOf(Tag::ShadowRowScore));
    if (stage::Sprite* strip = rect(50, 16, good ? stage::Color3B(0, 0, 255) : screen::kRed))
        tag->addChild(strip, 0);
    if (stage::Label* label =
            text(std::to_string(heard) + "/" + std::to_string(scored), kUiFont, 14, kWhiteText))
        tag->addChild(label, 1);
}

void ShadowBar::describe(stage::NodeInfo& info) const {
    stage::Node::describe(info);
    info.extra.emplace_back("phase", std::string("\"") + phaseName(phase_) + "\"");
    info.extra.emplace_back("sentence", std::to_string(sentence_));
    if (phase_ == Phase::Scored) {
        info.extra.emplace_back("heard", std::to_string(score_.heard));
        info.extra.emplace_back("scored", std::to_string(score_.scored));
        info.extra.emplace_back("marks", "\"" + marks() + "\"");
    }
}
