#include <SDL.h>
#include <SDL_mixer.h>
#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "base/Log.h"
#include "platform/AudioBackend.h"

namespace stage {

namespace {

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

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend(std::string& reason) {
    auto mixer = std::make_unique<MixerBackend>();
    if (!mixer->open(reason)) return nullptr;
    return mixer;
}

}  // namespace stage
