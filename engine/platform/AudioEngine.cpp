#include "platform/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SoundTouch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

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
    // From the start, the whole file as its span, at the speed last set.
    virtual void startMusic(bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void haltMusic() = 0;
    // True once started music has run out by itself (the end of its span, when it does not loop).
    virtual bool musicEnded() = 0;
    virtual double musicPosition() = 0;
    virtual double musicDuration() = 0;
    // From `from`, only the span up to `to` (<= `from`: the end of the file), at the speed last set.
    virtual void startSpan(double from, double to, bool loop) = 0;
    // `to` <= `from` means the end of the file.
    virtual void setSpan(double from, double to, bool loop) = 0;
    virtual void seek(double seconds) = 0;
    virtual void setSpeed(float speed) = 0;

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
                logWarning(
                    "audio: no decoder without a device (%s); music files are only checked for reading",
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
// every run. The position is folded forward whenever it is asked for, so a speed change only
// affects the time after it.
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
    void startMusic(bool loop) override {
        position_ = 0;
        from_ = 0;
        to_ = 0;
        loop_ = loop;
        ended_ = false;
        since_ = clock::nowMs();
        running_ = true;
    }
    void pauseMusic() override {
        fold();
        running_ = false;
    }
    void resumeMusic() override {
        if (running_ || ended_) return;
        since_ = clock::nowMs();
        running_ = true;
    }
    void haltMusic() override {
        running_ = false;
        position_ = 0;
    }
    bool musicEnded() override {
        fold();
        return ended_;
    }
    double musicPosition() override {
        fold();
        return position_;
    }
    // Unknown without decoding; a span without an end therefore never runs out here.
    double musicDuration() override { return 0; }
    void startSpan(double from, double to, bool loop) override {
        startMusic(false);
        setSpan(from, to, loop);
        seek(from);
    }
    void setSpan(double from, double to, bool loop) override {
        fold();
        from_ = std::max(0.0, from);
        to_ = to > from_ ? to : 0;
        loop_ = loop;
        if (position_ < from_ || (to_ > 0 && position_ >= to_)) position_ = from_;
    }
    void seek(double seconds) override {
        fold();
        position_ = std::max(seconds, from_);
        if (to_ > 0) position_ = std::min(position_, to_);
        wrap();
    }
    void setSpeed(float speed) override {
        fold();
        speed_ = speed;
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
    void fold() {
        if (!running_) return;
        int64_t now = clock::nowMs();
        position_ += static_cast<double>(now - since_) / 1000.0 * speed_;
        since_ = now;
        wrap();
    }
    // At the end of a span: round again, or stop there.
    void wrap() {
        if (to_ <= 0 || position_ < to_) return;
        if (loop_ && to_ > from_) {
            position_ = from_ + std::fmod(position_ - from_, to_ - from_);
        } else {
            position_ = to_;
            ended_ = true;
            running_ = false;
        }
    }
    void setPaused(int channel, bool paused) {
        auto it = paused_.find(channel);
        if (it != paused_.end()) it->second = paused;
    }

    DecodeCheck decoder_;
    double position_ = 0;
    double from_ = 0, to_ = 0;
    bool loop_ = false;
    bool ended_ = false;
    float speed_ = 1.0f;
    int64_t since_ = 0;
    bool running_ = false;
    int nextChannel_ = 0;
    std::map<int, bool> paused_;  // live channels → paused
};

constexpr int kChannels = 16;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Music plays as SDL_mixer's stream, as any player would, until something only exact playback can
// do is asked for: a span, a seek, another speed. Then the file is decoded whole into device-format
// PCM and fed to the device by a music hook, through SoundTouch when it plays faster or slower, so
// the engine knows which sample is heard. Decoding costs a moment and memory (10 MB a minute), so
// the plain listening of a page never pays for it. The hook runs on SDL's audio thread; everything
// it reads is guarded by `mutex_`.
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
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate_, &format, &channels_) || format != AUDIO_S16SYS || channels_ < 1) {
            reason = "the device offers no 16-bit format";
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        stretch_.setSampleRate(static_cast<unsigned>(rate_));
        stretch_.setChannels(static_cast<unsigned>(channels_));
        return true;
    }

    ~MixerBackend() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool hasDevice() const override { return true; }

    // The current music plays on until the new one starts.
    bool loadMusic(const std::string& path, std::string& reason) override {
        if (music_ && path == streamPath_) return true;
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (!music) {
            reason = Mix_GetError();
            return false;
        }
        if (music_) {
            if (!exact_) Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        music_ = music;
        streamPath_ = path;
        return true;
    }
    void startMusic(bool loop) override {
        if (speed_ != 1.0f && startExact(0, 0, loop)) return;
        toStream();
        if (music_ && Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
            logWarning("audio: cannot play music: %s", Mix_GetError());
        streamLoop_ = loop;
    }
    void startSpan(double from, double to, bool loop) override {
        if (!startExact(from, to, loop)) startMusic(false);
    }
    void pauseMusic() override { setMusicPaused(true); }
    void resumeMusic() override { setMusicPaused(false); }
    void haltMusic() override {
        if (!exact_) {
            Mix_HaltMusic();
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        moveTo(0);
    }
    bool musicEnded() override {
        if (!exact_) return Mix_PlayingMusic() == 0;
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }
    double musicPosition() override {
        if (!exact_) {
            double position = music_ ? Mix_GetMusicPosition(music_) : 0.0;
            return position > 0 ? position : 0.0;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return heardFrame() / rate_;
    }
    double musicDuration() override {
        if (!exact_) {
            double duration = music_ ? Mix_MusicDuration(music_) : 0.0;
            return duration > 0 ? duration : 0.0;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<double>(frames()) / rate_;
    }
    void setSpan(double from, double to, bool loop) override {
        if (!makeExact()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        from_ = std::min(frameAt(from), frames());
        to_ = to > from ? std::max(frameAt(to), from_) : 0;
        loop_ = loop;
        double heard = heardFrame();
        if (heard < static_cast<double>(from_) || heard >= static_cast<double>(spanEnd())) moveTo(from_);
    }
    void seek(double seconds) override {
        if (!makeExact()) return;
        std::lock_guard<std::mutex> lock(mutex_);
        moveTo(std::clamp(frameAt(seconds), from_, spanEnd()));
        ended_ = false;
    }
    // The stretcher's buffers hold audio of the old speed, so it starts afresh from what is heard.
    void setSpeed(float speed) override {
        if (!exact_) {
            speed_ = speed;
            stretch_.setTempo(speed);
            if (speed != 1.0f && music_ && Mix_PlayingMusic()) makeExact();
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (speed == speed_) return;
        size_t heard = static_cast<size_t>(heardFrame());
        speed_ = speed;
        stretch_.setTempo(speed);
        moveTo(heard);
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
    static constexpr size_t kBlockFrames = 1024;

    // The stream's file decoded into pcm_, once per file; false (logged) when it cannot be.
    bool decode() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pcm_.empty() && pcmPath_ == streamPath_) return true;
        }
        Mix_Chunk* chunk = streamPath_.empty() ? nullptr : Mix_LoadWAV(streamPath_.c_str());
        if (!chunk) {
            logWarning("audio: cannot decode %s for exact playing (%s)", streamPath_.c_str(), Mix_GetError());
            return false;
        }
        size_t samples = chunk->alen / sizeof(Sint16);
        samples -= samples % static_cast<size_t>(channels_);
        std::vector<Sint16> pcm(samples);
        if (samples > 0) std::memcpy(pcm.data(), chunk->abuf, samples * sizeof(Sint16));
        Mix_FreeChunk(chunk);
        std::lock_guard<std::mutex> lock(mutex_);
        pcm_.swap(pcm);
        pcmPath_ = streamPath_;
        return !pcm_.empty();
    }
    void setMusicPaused(bool paused) {
        if (!exact_) {
            if (paused)
                Mix_PauseMusic();
            else
                Mix_ResumeMusic();
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
    }
    // Plays the decoded file from `from`, within the span; false when it cannot be decoded.
    bool startExact(double from, double to, bool loop) {
        if (!decode()) return false;
        Mix_HaltMusic();
        size_t first = std::min(frameAt(from), frames());
        takeOver(first, to > from ? std::max(frameAt(to), first) : 0, loop, first, false);
        return true;
    }
    // The stream, playing or paused, goes on exactly where it is now.
    bool makeExact() {
        if (exact_) return true;
        if (!music_ || !Mix_PlayingMusic() || !decode()) return false;
        bool paused = Mix_PausedMusic() != 0;
        double at = std::max(0.0, Mix_GetMusicPosition(music_));
        Mix_HaltMusic();
        takeOver(0, 0, streamLoop_, std::min(frameAt(at), frames()), paused);
        return true;
    }
    // The hook plays the decoded file from here on: its span, loop and the frame to go on from.
    void takeOver(size_t from, size_t to, bool loop, size_t at, bool paused) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            from_ = from;
            to_ = to;
            loop_ = loop;
            moveTo(at);
            playing_ = true;
            paused_ = paused;
            ended_ = false;
        }
        toExact();
    }
    void toExact() {
        if (exact_) return;
        Mix_HookMusic(&MixerBackend::hook, this);
        exact_ = true;
    }
    // Back to a plain play: the decoded file is let go, it is worth megabytes.
    void toStream() {
        if (!exact_) return;
        Mix_HookMusic(nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        exact_ = false;
        std::vector<Sint16>().swap(pcm_);
        pcmPath_.clear();
    }

    static void hook(void* self, Uint8* stream, int bytes) {
        auto* backend = static_cast<MixerBackend*>(self);
        std::lock_guard<std::mutex> lock(backend->mutex_);
        backend->fill(reinterpret_cast<Sint16*>(stream),
                      static_cast<size_t>(bytes) / sizeof(Sint16) / static_cast<size_t>(backend->channels_));
    }

    size_t frames() const { return pcm_.size() / static_cast<size_t>(channels_); }
    size_t frameAt(double seconds) const {
        return static_cast<size_t>(std::llround(std::max(0.0, seconds) * rate_));
    }
    size_t spanEnd() const { return to_ > 0 ? std::min(to_, frames()) : frames(); }
    bool stretching() const { return speed_ != 1.0f; }

    // The source frame now leaving the hook: what was fed, less what the stretcher still holds.
    double heardFrame() const {
        double frame = static_cast<double>(cursor_);
        if (stretching())
            frame -= stretch_.numUnprocessedSamples() + stretch_.numSamples() * static_cast<double>(speed_);
        return std::max(frame, static_cast<double>(from_));
    }
    void moveTo(size_t frame) {
        cursor_ = std::min(frame, frames());
        stretch_.clear();
        flushed_ = false;
    }

    void fill(Sint16* out, size_t wanted) {
        size_t ch = static_cast<size_t>(channels_);
        size_t done = 0;
        while (playing_ && !paused_ && !ended_ && done < wanted) {
            size_t end = spanEnd();
            if (!stretching()) {
                if (cursor_ < end) {
                    size_t n = std::min(wanted - done, end - cursor_);
                    std::memcpy(out + done * ch, pcm_.data() + cursor_ * ch, n * ch * sizeof(Sint16));
                    cursor_ += n;
                    done += n;
                } else {
                    spanRanOut();
                }
                continue;
            }
            size_t room = std::min(wanted - done, kBlockFrames);
            stretched_.resize(room * ch);
            size_t got = stretch_.receiveSamples(stretched_.data(), static_cast<unsigned>(room));
            for (size_t i = 0; i < got * ch; ++i)
                out[done * ch + i] =
                    static_cast<Sint16>(std::lround(std::clamp(stretched_[i], -1.0f, 1.0f) * 32767));
            done += got;
            if (got > 0) continue;
            if (cursor_ < end) {
                size_t n = std::min(kBlockFrames, end - cursor_);
                source_.resize(n * ch);
                for (size_t i = 0; i < n * ch; ++i) source_[i] = pcm_[cursor_ * ch + i] / 32768.0f;
                stretch_.putSamples(source_.data(), static_cast<unsigned>(n));
                cursor_ += n;
            } else if (!flushed_) {
                stretch_.flush();
                flushed_ = true;
            } else {
                spanRanOut();
            }
        }
        if (done < wanted) std::memset(out + done * ch, 0, (wanted - done) * ch * sizeof(Sint16));
    }
    void spanRanOut() {
        if (loop_ && spanEnd() > from_) {
            moveTo(from_);
        } else {
            ended_ = true;
        }
    }

    std::mutex mutex_;
    int rate_ = 44100;
    int channels_ = 2;
    Mix_Music* music_ = nullptr;  // the current file as a stream
    std::string streamPath_;
    bool streamLoop_ = false;
    bool exact_ = false;       // the hook plays pcm_, not the stream
    std::vector<Sint16> pcm_;  // interleaved, device format
    std::string pcmPath_;
    size_t cursor_ = 0;         // next source frame to feed
    size_t from_ = 0, to_ = 0;  // the span in frames; to_ 0: the end of the file
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool flushed_ = false;
    float speed_ = 1.0f;
    soundtouch::SoundTouch stretch_;
    std::vector<float> source_, stretched_;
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

void AudioEngine::reportOnce(const std::string& path, const std::string& reason) {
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
    musicState_ = MusicState::Playing;
    unplayableName_.clear();
    unplayableReason_.clear();
    return true;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    waiting_.reset();
    // A file still on its way (a browser fetching it) starts once it is here.
    if (FileUtils::getInstance()->isArriving(path)) {
        waiting_ = WaitingMusic{path, loop};
        return;
    }
    if (takeMusic(path)) backend_->startMusic(loop);
}

void AudioEngine::pauseBackgroundMusic() {
    if (waiting_) waiting_->paused = true;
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

void AudioEngine::playMusicSpan(const std::string& path, double from, double to, bool loop) {
    waiting_.reset();
    if (FileUtils::getInstance()->isArriving(path)) {
        waiting_ = WaitingMusic{path, loop, false, true, from, to};
        return;
    }
    if (takeMusic(path)) backend_->startSpan(from, to, loop);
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
        WaitingMusic arrived = *waiting_;
        if (arrived.span)
            playMusicSpan(arrived.path, arrived.from, arrived.to, arrived.loop);
        else
            playBackgroundMusic(arrived.path, arrived.loop);
    }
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
