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
#include "platform/AudioSource.h"

namespace stage {

namespace {

constexpr int kChannels = 16;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Music plays as SDL_mixer's stream, as any player would, until something only exact playback can
// do is asked for: a span, a seek, another speed. Then the hook plays the file from a source of its
// own, read from the decoder's stream where it is asked to start, through SoundTouch when it plays
// faster or slower, and made into the device's format only as it is heard, so that starting a
// sentence costs a seek, not the file, and the engine knows which sample is heard. The hook runs on
// SDL's audio thread; everything it reads is guarded by `mutex_`.
class MixerBackend : public AudioBackend {
public:
    // Opens the device; false (with SDL's reason) leaves nothing open.
    bool open(std::string& reason) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_MP3);
        if (!openDevice(reason)) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        lastSoundMs_ = SDL_GetTicks64();
        return true;
    }

    ~MixerBackend() override {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        if (open_) Mix_HaltChannel(-1);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        if (convert_) SDL_FreeAudioStream(convert_);
        if (open_) Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool hasDevice() const override { return true; }
    bool deviceOpen() const override { return open_; }

    // An open device's thread wakes every period to feed it, silence or not (paused too), so a
    // device that has had nothing to play for a while is closed; the next sound opens it again.
    // Not in a browser: there the device is the page's audio context, which the first tap unlocks
    // and which a context made again outside a tap would leave silent; nor has it a thread to wake.
    void settle() override {
#ifndef __EMSCRIPTEN__
        if (!open_) return;
        Uint64 now = SDL_GetTicks64();
        if (!quiet()) {
            lastSoundMs_ = now;
            return;
        }
        if (now - lastSoundMs_ >= kReleaseAfterMs) closeDevice();
#endif
    }

    // The current music plays on until the new one starts.
    bool loadMusic(const std::string& path, std::string& reason) override {
        if (music_ && path == streamPath_) return true;
        if (!wake(reason)) return false;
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
        if (!wake()) return;
        if (speed_ != 1.0f && startExact(0, 0, loop, 0, false)) return;
        toStream();
        if (music_ && Mix_PlayMusic(music_, loop ? -1 : 0) != 0)
            logWarning("audio: cannot play music: %s", Mix_GetError());
        streamLoop_ = loop;
    }
    void startSpan(double from, double to, bool loop, double at, bool paused) override {
        if (!wake()) return;
        if (!startExact(from, to, loop, at, paused)) {
            startMusic(false);
            if (paused) Mix_PauseMusic();
        }
    }
    void pauseMusic() override {
        setMusicPaused(true);
    }
    void resumeMusic() override {
        if (wake()) setMusicPaused(false);
    }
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
        return heardFrame() / source_->rate();
    }
    double musicDuration() override {
        if (!exact_) {
            double duration = music_ ? Mix_MusicDuration(music_) : 0.0;
            return duration > 0 ? duration : 0.0;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<double>(frames()) / source_->rate();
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
        if (!wake(reason)) return false;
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
        if (it == chunks_.end() || !wake()) return -1;
        int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0) return -1;
        Mix_Volume(channel, mixVolume(volume));
        float right = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) / 2.0f;
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround((1.0f - right) * 254)),
                       static_cast<Uint8>(std::lround(right * 254)));
        return channel;
    }
    // A closed device has no channels (SDL_mixer has freed them): nothing plays there.
    void pauseChannel(int channel) override {
        if (open_) Mix_Pause(channel);
    }
    void resumeChannel(int channel) override {
        if (open_) Mix_Resume(channel);
    }
    void haltChannel(int channel) override {
        if (open_) Mix_HaltChannel(channel);
    }
    void haltAllChannels() override {
        if (open_) Mix_HaltChannel(-1);
    }
    bool channelBusy(int channel) override {
        return open_ && Mix_Playing(channel) != 0;
    }
    bool channelPaused(int channel) override {
        return open_ && Mix_Paused(channel) != 0;
    }
    void setVolume(float volume) override {
        volume_ = mixVolume(volume);
        if (open_) Mix_Volume(-1, volume_);
    }

private:
    static constexpr size_t kBlockFrames = 1024;
    // Long enough that a run of taps does not open the device for each; short enough that the
    // first idle wake of the loop after a sound (at most a second apart) closes it.
    static constexpr Uint64 kReleaseAfterMs = 500;

    bool openDevice(std::string& reason) {
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0 &&
            Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            reason = Mix_GetError();
            return false;
        }
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1) {
            reason = "the device offers no 16-bit format";
            Mix_CloseAudio();
            return false;
        }
        Mix_AllocateChannels(kChannels);
        Mix_Volume(-1, volume_);
        bool changed = opened_ && (rate != rate_ || channels != channels_);
        rate_ = rate;
        channels_ = channels;
        opened_ = open_ = true;
        if (changed) refit();
        if (exact_) Mix_HookMusic(&MixerBackend::hook, this);
        return true;
    }
    void closeDevice() {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        open_ = false;
    }
    // Opens the closed device again (logged when it cannot be, once until it can).
    bool wake(std::string& reason) {
        lastSoundMs_ = SDL_GetTicks64();
        if (open_) return true;
        if (openDevice(reason)) {
            wakeFailed_ = false;
            return true;
        }
        if (!wakeFailed_) logWarning("audio: cannot open the audio device again (%s)", reason.c_str());
        wakeFailed_ = true;
        return false;
    }
    bool wake() {
        std::string reason;
        return wake(reason);
    }
    // Nothing sounds, nor can without a call that opens the device: no channel holds an effect (a
    // paused one would go on), and the music is stopped, over, or paused in the hook's hands (the
    // stream's paused place would be lost with the device, so it is handed to the hook first).
    bool quiet() {
        if (Mix_Playing(-1) != 0) return false;
        if (!exact_) {
            if (!Mix_PlayingMusic()) return true;
            if (!Mix_PausedMusic() || !makeExact()) return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        return !playing_ || paused_ || ended_;
    }
    // The device came back in another format: what was converted for the old one is made again.
    void refit() {
        for (auto& [path, chunk] : chunks_) {
            Mix_Chunk* again = Mix_LoadWAV(path.c_str());
            if (!again) {
                logWarning("audio: cannot load %s again (%s)", path.c_str(), Mix_GetError());
                continue;
            }
            Mix_FreeChunk(chunk);
            chunk = again;
        }
        if (music_ && !exact_) {
            if (Mix_Music* again = Mix_LoadMUS(streamPath_.c_str())) {
                Mix_FreeMusic(music_);
                music_ = again;
            }
        }
        if (source_) {
            SDL_AudioStream* convert =
                SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(source_->channels()), source_->rate(),
                                   AUDIO_S16SYS, static_cast<Uint8>(channels_), rate_);
            if (convert) {
                std::lock_guard<std::mutex> lock(mutex_);
                size_t heard = static_cast<size_t>(heardFrame());
                SDL_FreeAudioStream(convert_);
                convert_ = convert;
                moveTo(heard);
            }
        }
    }

    // The stream's file as a source of its own, opened once per file (the hook is not running on
    // it while it is replaced); false (logged) when it cannot be.
    bool openSource() {
        if (source_ && sourcePath_ == streamPath_) return true;
        std::string reason = "no file";
        std::unique_ptr<AudioSource> source =
            streamPath_.empty() ? nullptr : openAudioSource(streamPath_, reason);
        if (!source) {
            logWarning("audio: cannot decode %s for exact playing (%s)", streamPath_.c_str(), reason.c_str());
            return false;
        }
        SDL_AudioStream* convert =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(source->channels()), source->rate(),
                               AUDIO_S16SYS, static_cast<Uint8>(channels_), rate_);
        if (!convert) {
            logWarning("audio: cannot convert %s for the device (%s)", streamPath_.c_str(), SDL_GetError());
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (convert_) SDL_FreeAudioStream(convert_);
        convert_ = convert;
        source_ = std::move(source);
        sourcePath_ = streamPath_;
        stretch_.setSampleRate(static_cast<unsigned>(source_->rate()));
        stretch_.setChannels(static_cast<unsigned>(source_->channels()));
        stretch_.setTempo(speed_);
        return true;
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
    // Plays the file from `at`, within the span; false when it cannot be read.
    bool startExact(double from, double to, bool loop, double at, bool paused) {
        if (exact_) {
            std::lock_guard<std::mutex> lock(mutex_);
            playing_ = false;  // the hook goes quiet while the source changes under it
        }
        if (!openSource()) return false;
        Mix_HaltMusic();
        size_t first = std::min(frameAt(from), frames());
        size_t last = to > from ? std::max(frameAt(to), first) : 0;
        size_t start = std::clamp(frameAt(at), first, last > 0 ? std::min(last, frames()) : frames());
        takeOver(first, last, loop, start, paused);
        return true;
    }
    // The stream, playing or paused, goes on exactly where it is now.
    bool makeExact() {
        if (exact_) return true;
        if (!music_ || !Mix_PlayingMusic() || !openSource()) return false;
        bool paused = Mix_PausedMusic() != 0;
        double at = std::max(0.0, Mix_GetMusicPosition(music_));
        Mix_HaltMusic();
        takeOver(0, 0, streamLoop_, std::min(frameAt(at), frames()), paused);
        return true;
    }
    // The hook plays the source from here on: its span, loop and the frame to go on from.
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
    // Back to a plain play; the source stays open for the next sentence of the same file.
    void toStream() {
        if (!exact_) return;
        Mix_HookMusic(nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
        exact_ = false;
    }

    static void hook(void* self, Uint8* stream, int bytes) {
        auto* backend = static_cast<MixerBackend*>(self);
        std::lock_guard<std::mutex> lock(backend->mutex_);
        backend->fill(reinterpret_cast<Sint16*>(stream),
                      static_cast<size_t>(bytes) / sizeof(Sint16) / static_cast<size_t>(backend->channels_));
    }

    size_t frames() const {
        return source_ ? source_->frames() : 0;
    }
    size_t frameAt(double seconds) const {
        return static_cast<size_t>(
            std::llround(std::max(0.0, seconds) * (source_ ? source_->rate() : rate_)));
    }
    size_t spanEnd() const {
        return to_ > 0 ? std::min(to_, frames()) : frames();
    }
    bool stretching() const {
        return speed_ != 1.0f;
    }

    // The source frame now leaving the hook: what was read, less what the stretcher and the
    // converter still hold.
    double heardFrame() const {
        double frame = static_cast<double>(cursor_);
        double tempo = stretching() ? speed_ : 1.0;
        if (stretching()) frame -= stretch_.numUnprocessedSamples() + stretch_.numSamples() * tempo;
        if (convert_) {
            double held =
                SDL_AudioStreamAvailable(convert_) / (sizeof(Sint16) * static_cast<double>(channels_));
            frame -= held * source_->rate() / rate_ * tempo;
        }
        return std::max(frame, static_cast<double>(from_));
    }
    void moveTo(size_t frame) {
        cursor_ = std::min(frame, frames());
        if (source_) source_->seek(cursor_);
        stretch_.clear();
        if (convert_) SDL_AudioStreamClear(convert_);
        flushed_ = false;
        converterFlushed_ = false;
        heardSinceMove_ = false;
    }

    // Device frames from the converter first; when it runs dry, the next block of the source
    // (stretched or not) goes in; at the span's end the stretcher and converter give up what they
    // hold before the span ends or goes round.
    void fill(Sint16* out, size_t wanted) {
        size_t ch = static_cast<size_t>(channels_);
        size_t done = 0;
        while (playing_ && !paused_ && !ended_ && done < wanted && source_ && convert_) {
            int got = SDL_AudioStreamGet(convert_, out + done * ch,
                                         static_cast<int>((wanted - done) * ch * sizeof(Sint16)));
            if (got > 0) {
                done += static_cast<size_t>(got) / (ch * sizeof(Sint16));
                heardSinceMove_ = true;
                continue;
            }
            if (!produce()) spanRanOut();
        }
        if (done < wanted) std::memset(out + done * ch, 0, (wanted - done) * ch * sizeof(Sint16));
    }
    // One step of feeding the converter; false when the span has nothing more to give.
    bool produce() {
        size_t sch = static_cast<size_t>(source_->channels());
        size_t end = spanEnd();
        if (stretching()) {
            stretched_.resize(kBlockFrames * sch);
            size_t got = stretch_.receiveSamples(stretched_.data(), static_cast<unsigned>(kBlockFrames));
            if (got > 0) {
                block_.resize(got * sch);
                for (size_t i = 0; i < got * sch; ++i)
                    block_[i] =
                        static_cast<Sint16>(std::lround(std::clamp(stretched_[i], -1.0f, 1.0f) * 32767));
                SDL_AudioStreamPut(convert_, block_.data(), static_cast<int>(block_.size() * sizeof(Sint16)));
                return true;
            }
        }
        if (cursor_ < end) {
            block_.resize(std::min(kBlockFrames, end - cursor_) * sch);
            size_t n = source_->read(block_.data(), block_.size() / sch);
            if (n == 0) {
                cursor_ = end;  // the decoder found less than the file claimed
                return true;
            }
            cursor_ += n;
            if (stretching()) {
                floats_.resize(n * sch);
                for (size_t i = 0; i < n * sch; ++i) floats_[i] = block_[i] / 32768.0f;
                stretch_.putSamples(floats_.data(), static_cast<unsigned>(n));
            } else {
                SDL_AudioStreamPut(convert_, block_.data(), static_cast<int>(n * sch * sizeof(Sint16)));
            }
            return true;
        }
        if (stretching() && !flushed_) {
            stretch_.flush();
            flushed_ = true;
            return true;
        }
        if (!converterFlushed_) {
            SDL_AudioStreamFlush(convert_);
            converterFlushed_ = true;
            return SDL_AudioStreamAvailable(convert_) > 0;
        }
        return false;
    }
    // A span that gave nothing since it started (it lies past what the decoder finds) ends rather
    // than going round for ever.
    void spanRanOut() {
        if (loop_ && spanEnd() > from_ && heardSinceMove_) {
            moveTo(from_);
        } else {
            ended_ = true;
        }
    }

    std::mutex mutex_;
    bool open_ = false;    // SDL_mixer's device is open now
    bool opened_ = false;  // it was, at least once (its format is known)
    bool wakeFailed_ = false;
    Uint64 lastSoundMs_ = 0;  // when something last played or was asked to
    int volume_ = MIX_MAX_VOLUME;
    int rate_ = 44100;
    int channels_ = 2;
    Mix_Music* music_ = nullptr;  // the current file as a stream
    std::string streamPath_;
    bool streamLoop_ = false;
    bool exact_ = false;  // the hook plays the source, not the stream
    std::unique_ptr<AudioSource> source_;
    std::string sourcePath_;
    SDL_AudioStream* convert_ = nullptr;  // the source's format to the device's
    size_t cursor_ = 0;                   // next source frame to read
    size_t from_ = 0, to_ = 0;            // the span in source frames; to_ 0: the end of the file
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool flushed_ = false;
    bool converterFlushed_ = false;
    bool heardSinceMove_ = false;
    float speed_ = 1.0f;
    soundtouch::SoundTouch stretch_;
    std::vector<Sint16> block_;
    std::vector<float> floats_, stretched_;
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioBackend> openMixerBackend(std::string& reason) {
    auto mixer = std::make_unique<MixerBackend>();
    if (!mixer->open(reason)) return nullptr;
    return mixer;
}

}  // namespace stage
