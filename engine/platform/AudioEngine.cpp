#include "platform/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace stage {

// What the engine needs of a device. The engine keeps the user-visible state; a backend only does
// the work, so the real and the silent backend cannot disagree about what "paused" means.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool hasDevice() const = 0;

    // Makes `path` the current music; false (with the reason) when it cannot be used.
    virtual bool loadMusic(const std::string& path, std::string& reason) = 0;
    virtual void startMusic(bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void haltMusic() = 0;
    // True once started music has run out by itself.
    virtual bool musicEnded() = 0;
    virtual double musicPosition() = 0;

    virtual bool loadEffect(const std::string& path, std::string& reason) = 0;
    // The channel the effect plays on, or -1.
    virtual int startEffect(const std::string& path, bool loop, float pan, float volume) = 0;
    virtual void pauseChannel(int channel) = 0;
    virtual void resumeChannel(int channel) = 0;
    virtual void haltChannel(int channel) = 0;
    virtual void haltAllChannels() = 0;
    virtual bool channelBusy(int channel) = 0;
    virtual bool channelPaused(int channel) = 0;
    virtual void setVolume(float volume) = 0;
};

namespace {

bool fileReadable(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Opens music files with the real decoder without a sound device: SDL_mixer only decodes once it is
// opened, so it is opened on SDL's dummy driver, which plays nowhere. Opened at the first file and
// closed with the backend, so a run that plays no music never starts the audio subsystem.
class DecodeCheck {
public:
    ~DecodeCheck() {
        if (state_ != State::Open) return;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // True when the decoder takes the file; otherwise false with its reason. Without a decoder
    // (no dummy driver) every readable file passes, as before.
    bool decodes(const std::string& path, std::string& reason) {
        if (!open()) return true;
        struct stat st;
        std::string key = path;
        if (stat(path.c_str(), &st) == 0)
            key += "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec);
        auto known = verdicts_.find(key);
        if (known == verdicts_.end()) {
            Mix_Music* music = Mix_LoadMUS(path.c_str());
            std::string why = music ? std::string() : std::string("cannot be decoded: ") + Mix_GetError();
            if (music) Mix_FreeMusic(music);
            known = verdicts_.emplace(key, why).first;
        }
        reason = known->second;
        return reason.empty();
    }

private:
    bool open() {
        if (state_ == State::Closed) {
            state_ = State::Failed;
            if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return false;  // someone else's device
            // The dummy driver for this one start only; the hint goes back to what the user set.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            Mix_Init(MIX_INIT_MP3);
            if (started && Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 2048) == 0) {
                state_ = State::Open;
            } else {
                logWarning("audio: no decoder without a device (%s); music files are only checked for reading",
                    started ? Mix_GetError() : SDL_GetError());
                Mix_Quit();
                if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
        return state_ == State::Open;
    }

    enum class State { Closed, Open, Failed } state_ = State::Closed;
    std::map<std::string, std::string> verdicts_;  // path, size and time → why it fails, or empty
};

// Without a device nothing is heard; a file counts as playable when the decoder takes it, as it
// would on a device, and time is the engine clock so that headless runs see the same positions on
// every run.
class NullBackend : public AudioBackend {
public:
    bool hasDevice() const override { return false; }

    bool loadMusic(const std::string& path, std::string& reason) override {
        if (!fileReadable(path)) {
            reason = "cannot be read";
            return false;
        }
        return decoder_.decodes(path, reason);
    }
    void startMusic(bool) override {
        playedMs_ = 0;
        runningSince_ = clock::nowMs();
        running_ = true;
    }
    void pauseMusic() override {
        if (!running_) return;
        playedMs_ += clock::nowMs() - runningSince_;
        running_ = false;
    }
    void resumeMusic() override {
        if (running_) return;
        runningSince_ = clock::nowMs();
        running_ = true;
    }
    void haltMusic() override {
        running_ = false;
        playedMs_ = 0;
    }
    bool musicEnded() override { return false; }
    double musicPosition() override {
        int64_t ms = playedMs_ + (running_ ? clock::nowMs() - runningSince_ : 0);
        return static_cast<double>(ms) / 1000.0;
    }

    bool loadEffect(const std::string& path, std::string& reason) override {
        if (fileReadable(path)) return true;
        reason = "cannot be read";
        return false;
    }
    int startEffect(const std::string&, bool, float, float) override {
        int channel = nextChannel_++;
        paused_[channel] = false;
        return channel;
    }
    void pauseChannel(int channel) override { setPaused(channel, true); }
    void resumeChannel(int channel) override { setPaused(channel, false); }
    void haltChannel(int channel) override { paused_.erase(channel); }
    void haltAllChannels() override { paused_.clear(); }
    bool channelBusy(int channel) override { return paused_.count(channel) != 0; }
    bool channelPaused(int channel) override {
        auto it = paused_.find(channel);
        return it != paused_.end() && it->second;
    }
    void setVolume(float) override {}

private:
    void setPaused(int channel, bool paused) {
        auto it = paused_.find(channel);
        if (it != paused_.end()) it->second = paused;
    }

    DecodeCheck decoder_;
    int64_t playedMs_ = 0;
    int64_t runningSince_ = 0;
    bool running_ = false;
    int nextChannel_ = 0;
    std::map<int, bool> paused_;  // live channels → paused
};

constexpr int kChannels = 16;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class MixerBackend : public AudioBackend {
public:
    // Opens the device; false (with SDL's reason) leaves nothing open.
    bool open(std::string& reason) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0 &&
            Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            reason = Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        return true;
    }

    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool hasDevice() const override { return true; }

    bool loadMusic(const std::string& path, std::string& reason) override {
        if (music_ && path == musicPath_) return true;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            reason = Mix_GetError();
            return false;
        }
        if (music_) Mix_FreeMusic(music_);
        music_ = music;
        musicPath_ = path;
        return true;
    }
    void startMusic(bool loop) override {
        if (music_ && Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
            logWarning("audio: cannot play music: %s", Mix_GetError());
    }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void haltMusic() override { Mix_HaltMusic(); }
    bool musicEnded() override { return Mix_PlayingMusic() == 0; }
    double musicPosition() override {
        double position = music_ ? Mix_GetMusicPosition(music_) : 0.0;
        return position > 0 ? position : 0.0;
    }

    bool loadEffect(const std::string& path, std::string& reason) override {
        if (chunks_.count(path)) return true;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            reason = Mix_GetError();
            return false;
        }
        chunks_[path] = chunk;
        return true;
    }
    // SDL_mixer cannot change pitch, so effects always play at their recorded speed.
    int startEffect(const std::string& path, bool loop, float pan, float volume) override {
        auto it = chunks_.find(path);
        if (it == chunks_.end()) return -1;
        int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0) return -1;
        Mix_Volume(channel, mixVolume(volume));
        float right = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) / 2.0f;
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround((1.0f - right) * 254)),
                       static_cast<Uint8>(std::lround(right * 254)));
        return channel;
    }
    void pauseChannel(int channel) override { Mix_Pause(channel); }
    void resumeChannel(int channel) override { Mix_Resume(channel); }
    void haltChannel(int channel) override { Mix_HaltChannel(channel); }
    void haltAllChannels() override { Mix_HaltChannel(-1); }
    bool channelBusy(int channel) override { return Mix_Playing(channel) != 0; }
    bool channelPaused(int channel) override { return Mix_Paused(channel) != 0; }
    void setVolume(float volume) override { Mix_Volume(-1, mixVolume(volume)); }

private:
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, Mix_Chunk*> chunks_;
};

std::string resolve(const std::string& name) {
    return FileUtils::getInstance()->fullPathForFilename(name);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<NullBackend>()) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::init(bool forceNull) {
    shutdown();
    if (forceNull) {
        log("audio: no device requested, playing silently");
        return;
    }
    auto mixer = std::make_unique<MixerBackend>();
    std::string reason;
    bool opened;
    {
        // Sound libraries (ALSA above all) print a screenful of their own when there is no card;
        // the one line below says what matters.
        StderrCapture quiet;
        opened = mixer->open(reason);
    }
    if (!opened) {
        logWarning("audio: cannot open the audio device (%s), playing silently", reason.c_str());
        return;
    }
    backend_ = std::move(mixer);
}

void AudioEngine::shutdown() {
    backend_ = std::make_unique<NullBackend>();
    musicName_.clear();
    musicState_ = MusicState::Stopped;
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

void AudioEngine::reportOnce(const std::string& path, const std::string& reason) {
    if (reported_.insert(path).second) logWarning("audio: cannot load %s (%s)", path.c_str(), reason.c_str());
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolve(path);
    std::string reason;
    if (!backend_->loadMusic(full, reason)) {
        reportOnce(full, reason);
        unplayableName_ = path;
        unplayableReason_ = reason;
        return;
    }
    backend_->startMusic(loop);
    musicName_ = path;
    musicState_ = MusicState::Playing;
    unplayableName_.clear();
    unplayableReason_.clear();
}

void AudioEngine::pauseBackgroundMusic() {
    refreshMusicState();
    if (musicState_ != MusicState::Playing) return;
    backend_->pauseMusic();
    musicState_ = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    if (musicState_ != MusicState::Paused) return;
    backend_->resumeMusic();
    musicState_ = MusicState::Playing;
}

void AudioEngine::stopBackgroundMusic() {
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

// Paused music never "ends", so only playing music is asked whether it ran out.
void AudioEngine::refreshMusicState() const {
    if (musicState_ == MusicState::Playing && backend_->musicEnded()) musicState_ = MusicState::Stopped;
}

void AudioEngine::update() {
    refreshMusicState();
    for (auto it = effectChannels_.begin(); it != effectChannels_.end();) {
        if (channelOf(it->first) < 0) {
            channelOwners_.erase(it->second);
            it = effectChannels_.erase(it);
        } else {
            ++it;
        }
    }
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
    int channel = backend_->startEffect(full, loop, pan, effectsVolume_ * std::clamp(gain, 0.0f, 1.0f));
    if (channel < 0) return 0;
    unsigned id = nextEffectId_++;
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
    return backend_->channelPaused(channel) ? MusicState::Paused : MusicState::Playing;
}

}  // namespace stage
