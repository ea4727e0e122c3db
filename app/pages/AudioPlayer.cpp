/*
 * Builds the play bar and measures its elapsed time by the clock, apart from the music's own
 * position. Which buttons are visible is the only record of the mode: the setBtnMode methods write
 * it and btnMode reads it back. Elapsed time is the sum of finished runs (accumulatedMs) plus the
 * run since startMs. Play and resume begin a run and schedule step, pause and stop end it, and
 * step redraws the time until it passes the file's length.
 */
#include "pages/AudioPlayer.h"

#include <cstdio>

#include "bank/BankQuery.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "scene/Sprite.h"
#include "shell/MusicManage.h"
#include "shell/Theme.h"

namespace {
using screen::kOrange;
// startTime schedules under this key, and pauseTime and step unschedule by it, so all three must
// use the same one.
const char kStepKey[] = "AudioPlayer::step";

// The clock is read as 32 bits that wrap around; only differences of two readings mean anything.
int32_t clockMs() {
    return static_cast<int32_t>(static_cast<uint32_t>(stage::clock::nowMs()));
}

// Unsigned subtraction wraps where signed would overflow: from 2147483647 to -2147483648 gives 1
// ms. The result holds for gaps under 2^31 ms, about 24 days.
int32_t since(int32_t earlier, int32_t later) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

stage::Sprite* tinted(const char* image) {
    stage::Sprite* sprite = stage::Sprite::create(image);
    if (sprite) sprite->setColor(kOrange);
    return sprite;
}

// Both labels share one point and differ by anchor: (1, 1) hangs the total below it, (1, 0) stands
// the elapsed time on it, both ending at x 490.
stage::Label* timeLabel(const stage::Vec2& anchor) {
    stage::Label* label = stage::Label::createWithSystemFont("0:00", screen::kSansFont, 30);
    if (!label) return nullptr;
    label->setColor(kOrange);
    label->setAnchorPoint(anchor);
    label->setPosition(490, 50);
    return label;
}
}  // namespace

// Minutes are not carried into hours: 65 gives "1:05" and 3600 gives "60:00".
std::string formattime(int seconds) {
    int m = seconds / 60;
    int s = seconds % 60;
    char text[32];
    snprintf(text, sizeof text, s <= 9 ? "%d:0%d" : "%d:%d", m, s);
    return text;
}

AudioPlayer* AudioPlayer::createAudioPlayer(const std::string& name) {
    AudioPlayer* player = create();
    if (player) player->initWithFilename(name);
    return player;
}

AudioPlayer* AudioPlayer::create() {
    return createAutoreleased(new AudioPlayer());
}

// The labels and buttons made here are used without null checks elsewhere, so a missing one makes
// init fail.
bool AudioPlayer::init() {
    if (!Node::init()) return false;
    stage::Sprite* background = stage::Sprite::create(screen::kSquare);
    if (!background) return false;
    background->setScale(5, 1);
    background->setAnchorPoint(stage::Vec2(0, 0));
    background->setPosition(0, 0);
    addChild(background, 0);

    playItem = makeButton("audio_play.png", 50, &AudioPlayer::callback_play);
    stopItem = makeButton("audio_stop.png", 150, &AudioPlayer::callback_stop);
    pauseItem = makeButton("audio_pause.png", 250, &AudioPlayer::callback_pause);
    resumeItem = makeButton("audio_resume.png", 350, &AudioPlayer::callback_resume);
    if (!playItem || !stopItem || !pauseItem || !resumeItem) return false;
    stage::Menu* menu = stage::Menu::createWithItems({playItem, stopItem, pauseItem, resumeItem});
    if (!menu) return false;
    menu->setPosition(0, 0);
    addChild(menu, 1);
    setBtnMode_1();

    totalLabel = timeLabel(stage::Vec2(1, 1));
    elapsedLabel = timeLabel(stage::Vec2(1, 0));
    if (!totalLabel || !elapsedLabel) return false;
    addChild(totalLabel, 1);
    addChild(elapsedLabel, 1);
    return true;
}

// The normal and pressed pictures each get their own sprite, since a node can have only one
// parent. The lambda holds a bare this; the button sits in the player's own menu.
stage::MenuItemImage* AudioPlayer::makeButton(const char* image, float x,
                                              void (AudioPlayer::*callback)(stage::Ref*)) {
    stage::MenuItemImage* item = stage::MenuItemImage::create(
        tinted(image), tinted(image), [this, callback](stage::Ref* sender) { (this->*callback)(sender); });
    if (item) item->setPosition(x, 50);
    return item;
}

// Needs the labels that init makes. The music channel takes the name with ".mp3", the bank lookup
// the name without it.
void AudioPlayer::initWithFilename(const std::string& name) {
    fileName = name + ".mp3";
    // Where the listening files are fetched on demand (a browser), this page's starts coming now.
    stage::FileUtils::getInstance()->prefetch(fileName);
    totalSeconds = getSecondByFilename(name);
    totalLabel->setString(formattime(totalSeconds));
    elapsedLabel->setString("0:00");
    initTime();
}

// The bank's lookup binds the name as a parameter, so an audio name with a quote cannot change the
// statement.
int AudioPlayer::getSecondByFilename(const std::string& name) {
    return BankQuery::audioSeconds(name);
}

void AudioPlayer::callback_play(stage::Ref*) {
    stage::log("play");
    MusicManage::playBackMusicByName(fileName.c_str());
    startTime();
    setBtnMode_2();
}

// The order matters: pauseTime removes step and folds in the run, then initTime clears the sums.
// The other way round, startMs would be 0 and the whole clock reading would stay in accumulatedMs.
void AudioPlayer::callback_stop(stage::Ref*) {
    stage::log("stop");
    MusicManage::stopBackMusic();
    pauseTime();
    initTime();
}

// The frames call this whenever the app goes to the background; outside a run there is no
// interval to fold in, and folding one would corrupt the elapsed time.
void AudioPlayer::callback_pause(stage::Ref*) {
    if (btnMode() != 2) return;
    stage::log("pause");
    MusicManage::pauseBackMusic();
    pauseTime();
    setBtnMode_3();
}

void AudioPlayer::callback_resume(stage::Ref*) {
    stage::log("resume");
    MusicManage::resumeBackMusic();
    startTime();
    setBtnMode_2();
}

void AudioPlayer::setButtons(bool play, bool stop, bool pause, bool resume) {
    playItem->setVisible(play);
    stopItem->setVisible(stop);
    pauseItem->setVisible(pause);
    resumeItem->setVisible(resume);
}

void AudioPlayer::setBtnMode_1() {
    setButtons(true, false, false, false);
}

void AudioPlayer::setBtnMode_2() {
    setButtons(false, true, true, false);
}

void AudioPlayer::setBtnMode_3() {
    setButtons(false, true, false, true);
}

// Relies on the button sets above: pause shows only in mode 2 and resume only in mode 3, while
// stop shows in both and could not tell them apart.
int AudioPlayer::btnMode() const {
    if (pauseItem->isVisible()) return 2;
    if (resumeItem->isVisible()) return 3;
    return 1;
}

void AudioPlayer::initTime() {
    accumulatedMs = startMs = nowMs = elapsedMs = 0;
    elapsedLabel->setString("0:00");
    setBtnMode_1();
}

// accumulatedMs is left alone, so resuming carries on: 4000 ms played, a pause, then 1500 ms more
// shows 5500 ms as "0:05".
void AudioPlayer::startTime() {
    startMs = clockMs();
    schedule([this](float) { step(); }, kStepKey);
}

void AudioPlayer::pauseTime() {
    nowMs = clockMs();
    accumulatedMs = add(accumulatedMs, since(startMs, nowMs));
    unschedule(kStepKey);
}

// The music is not stopped at the end: it never loops and runs out by itself.
void AudioPlayer::step() {
    nowMs = clockMs();
    elapsedMs = add(accumulatedMs, since(startMs, nowMs));
    elapsedLabel->setString(formattime(elapsedMs / 1000));
    // The product is taken in 64 bits so a long total cannot overflow. For a 90-second file, the
    // first step past 90000 ms returns the bar to idle.
    if (static_cast<int64_t>(elapsedMs) > static_cast<int64_t>(totalSeconds) * 1000) {
        unschedule(kStepKey);
        initTime();
    }
}

void AudioPlayer::describe(stage::NodeInfo& info) const {
    Node::describe(info);
    info.extra.emplace_back("mode", std::to_string(btnMode()));
    info.extra.emplace_back("totalSeconds", std::to_string(totalSeconds));
    info.extra.emplace_back("elapsedMs", std::to_string(elapsedMs));
}
