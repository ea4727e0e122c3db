/*
 * Keeps the state of background music and effects on top of a backend that does the playing. A
 * request resolves its file name, has the backend load it and then starts it; music played while
 * its file is still arriving is held in waiting_ until update() finds it there. Effects are known
 * outside by ids, mapped both ways to backend channels that get reused. backend_ is never null,
 * because a null backend stands in whenever no mixer is open. update() has to run regularly, since
 * it also forgets finished effects and lets the backend settle.
 */
#include "platform/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/AudioBackend.h"
#include "platform/FileUtils.h"

namespace stage {

namespace {

std::string resolve(const std::string& name) {
    return FileUtils::getInstance()->fullPathForFilename(name);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

AudioEngine::AudioEngine() : backend_(makeNullBackend()) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::init(bool forceNull) {
    // Puts the null backend in place and lets go of the old device before another is opened, so
    // both early returns below already leave a working silent engine.
    shutdown();
    if (forceNull) {
        log("audio: no device requested, playing silently");
        return;
    }
    std::unique_ptr<AudioBackend> mixer;
    std::string reason;
    {
        // Sound libraries (ALSA above all) print a screenful of their own when there is no card;
        // the one line below says what matters.
        StderrCapture quiet;
        mixer = openMixerBackend(reason);
    }
    if (!mixer) {
        logWarning("audio: cannot open the audio device (%s), playing silently", reason.c_str());
        return;
    }
    backend_ = std::move(mixer);
}

void AudioEngine::shutdown() {
    // nextEffectId_ is deliberately absent from this reset: ids handed out before keep counting as
    // stopped instead of matching new effects.
    backend_ = makeNullBackend();
    waiting_.reset();
    musicName_.clear();
    musicState_ = MusicState::Stopped;
    speed_ = 1.0f;
    effectChannels_.clear();
    channelOwners_.clear();
    effectsVolume_ = 1.0f;
    reported_.clear();
    unplayableName_.clear();
    unplayableReason_.clear();
}

bool AudioEngine::hasDevice() const {
    return backend_->hasDevice();
}

bool AudioEngine::deviceOpen() const {
    return backend_->deviceOpen();
}

void AudioEngine::reportOnce(const std::string& path, const std::string& reason) {
    // One warning per resolved path until shutdown(), so an effect asked for every frame does not
    // flood the log.
    if (reported_.insert(path).second) logWarning("audio: cannot load %s (%s)", path.c_str(), reason.c_str());
}

bool AudioEngine::takeMusic(const std::string& path) {
    std::string full = resolve(path);
    std::string reason;
    if (!backend_->loadMusic(full, reason)) {
        reportOnce(full, reason);
        unplayableName_ = path;
        unplayableReason_ = reason;
        return false;
    }
    musicName_ = path;
    // Set before the backend has started anything, so a caller must start the music right after a
    // true result, or, like cueBackgroundMusic(), correct the state.
    musicState_ = MusicState::Playing;
    unplayableName_.clear();
    unplayableReason_.clear();
    return true;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    // The latest request wins over one still waiting. Music already playing goes on until the new
    // file is here.
    waiting_.reset();
    // A file still on its way (a browser fetching it) starts once it is here.
    if (FileUtils::getInstance()->isArriving(path)) {
        waiting_ = WaitingMusic{path, loop};
        return;
    }
    if (takeMusic(path)) backend_->startMusic(loop);
}

void AudioEngine::pauseBackgroundMusic() {
    // An older piece may still be sounding while the next one waits, so both are paused; the flag
    // keeps update() from starting the waiting one.
    if (waiting_) waiting_->paused = true;
    // A piece that has run out must become Stopped first, or it would be marked Paused and could
    // be resumed.
    refreshMusicState();
    if (musicState_ != MusicState::Playing) return;
    backend_->pauseMusic();
    musicState_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (waiting_) waiting_->paused = false;
    if (musicState_ != MusicState::Paused) return;
    backend_->resumeMusic();
    musicState_ = MusicState::Playing;
}

void AudioEngine::stopBackgroundMusic() {
    waiting_.reset();
    if (musicState_ == MusicState::Stopped) return;
    backend_->haltMusic();
    musicState_ = MusicState::Stopped;
}

MusicState AudioEngine::musicState() const {
    refreshMusicState();
    return musicState_;
}

const std::string& AudioEngine::musicName() const {
    return musicName_;
}

double AudioEngine::musicPosition() const {
    refreshMusicState();
    return musicState_ == MusicState::Stopped ? 0.0 : backend_->musicPosition();
}

double AudioEngine::musicDuration() const {
    return musicName_.empty() ? 0.0 : backend_->musicDuration();
}

void AudioEngine::playMusicSpan(const std::string& path, double from, double to, bool loop, double at) {
    waiting_.reset();
    if (FileUtils::getInstance()->isArriving(path)) {
        waiting_ = WaitingMusic{path, loop, false, true, from, to, at};
        return;
    }
    // The default of −1 starts at the span's beginning: with `from` at 12.5, max(−1, 12.5) is
    // 12.5.
    if (takeMusic(path)) backend_->startSpan(from, to, loop, std::max(at, from), false);
}

void AudioEngine::cueBackgroundMusic(const std::string& path, double seconds) {
    waiting_.reset();
    if (!takeMusic(path)) return;
    // The span (0, 0, false) is the whole file once, and the final true starts it paused; the
    // state below replaces the Playing that takeMusic() set.
    backend_->startSpan(0, 0, false, seconds, true);
    musicState_ = MusicState::Paused;
}

void AudioEngine::setMusicSpan(double from, double to, bool loop) {
    refreshMusicState();
    if (musicState_ == MusicState::Stopped) return;
    backend_->setSpan(from, to, loop);
}

void AudioEngine::seekMusic(double seconds) {
    refreshMusicState();
    if (musicState_ == MusicState::Stopped) return;
    backend_->seek(seconds);
}

void AudioEngine::setMusicSpeed(float speed) {
    // NaN would pass through the clamp unchanged, and an infinite speed is ignored as well; a
    // finite 3.0 becomes 2.0.
    if (!std::isfinite(speed)) return;
    speed_ = std::clamp(speed, kMinSpeed, kMaxSpeed);
    backend_->setSpeed(speed_);
}

float AudioEngine::musicSpeed() const {
    return speed_;
}

// Paused music never "ends", so only playing music is asked whether it ran out.
void AudioEngine::refreshMusicState() const {
    if (musicState_ == MusicState::Playing && backend_->musicEnded()) musicState_ = MusicState::Stopped;
}

void AudioEngine::update() {
    if (waiting_ && !waiting_->paused && !FileUtils::getInstance()->isArriving(waiting_->path)) {
        // A copy is needed because both play methods reset waiting_ first, which would destroy the
        // path they were passed by reference.
        WaitingMusic arrived = *waiting_;
        if (arrived.span)
            playMusicSpan(arrived.path, arrived.from, arrived.to, arrived.loop, arrived.at);
        else
            playBackgroundMusic(arrived.path, arrived.loop);
    }
    refreshMusicState();
    for (auto it = effectChannels_.begin(); it != effectChannels_.end();) {
        if (channelOf(it->first) < 0) {
            // Both maps must lose the pair together; the owner goes first, as its channel is read
            // from the entry erased next.
            channelOwners_.erase(it->second);
            it = effectChannels_.erase(it);
        } else {
            ++it;
        }
    }
    backend_->settle();
}

void AudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolve(path);
    std::string reason;
    if (!backend_->loadEffect(full, reason)) reportOnce(full, reason);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
    std::string full = resolve(path);
    std::string reason;
    if (!backend_->loadEffect(full, reason)) {
        reportOnce(full, reason);
        return 0;
    }
    // The gain scales the general volume: 0.8 with a gain of 0.5 starts the effect at 0.4.
    int channel = backend_->startEffect(full, loop, pan, effectsVolume_ * std::clamp(gain, 0.0f, 1.0f));
    if (channel < 0) return 0;
    unsigned id = nextEffectId_++;
    // When the counter wraps round it skips 0, which tells callers that nothing was started.
    if (nextEffectId_ == 0) nextEffectId_ = 1;
    // A channel freed by a finished effect may be handed to this one; the old id must not reach it.
    auto previous = channelOwners_.find(channel);
    if (previous != channelOwners_.end()) effectChannels_.erase(previous->second);
    effectChannels_[id] = channel;
    channelOwners_[channel] = id;
    return id;
}

int AudioEngine::channelOf(unsigned id) const {
    auto it = effectChannels_.find(id);
    if (it == effectChannels_.end()) return -1;
    // An effect that ran out stays in the map until the next update(), so the backend is asked as
    // well; callers then treat its id as stopped.
    return backend_->channelBusy(it->second) ? it->second : -1;
}

void AudioEngine::pauseEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) backend_->pauseChannel(channel);
}

void AudioEngine::resumeEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) backend_->resumeChannel(channel);
}

void AudioEngine::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel >= 0) backend_->haltChannel(channel);
    // The entry is removed even if the effect had already ended by itself and there was no channel
    // to halt.
    auto it = effectChannels_.find(id);
    if (it == effectChannels_.end()) return;
    channelOwners_.erase(it->second);
    effectChannels_.erase(it);
}

void AudioEngine::stopAllEffects() {
    backend_->haltAllChannels();
    effectChannels_.clear();
    channelOwners_.clear();
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    backend_->setVolume(effectsVolume_);
}

float AudioEngine::effectsVolume() const {
    return effectsVolume_;
}

MusicState AudioEngine::effectState(unsigned id) const {
    int channel = channelOf(id);
    if (channel < 0) return MusicState::Stopped;
    // This relies on channelBusy() staying true for a paused channel; otherwise channelOf() would
    // give −1 and the effect would read as Stopped.
    return backend_->channelPaused(channel) ? MusicState::Paused : MusicState::Playing;
}

}  // namespace stage
