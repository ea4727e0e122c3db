#include "platform/AudioSource.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace stage {

namespace {

// libmpg123 keeps a frame index as it reads, so a seek back is a jump and a seek on reads headers
// only up to the frame it needs. Opening reads the first frame only (the length is the decoder's
// estimate until the end is reached), and a seek is carried out by the next read, which runs on the
// audio thread: a tap costs the player's thread a fraction of a millisecond.
class Mp3Source : public AudioSource {
public:
    ~Mp3Source() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    bool open(const std::string& path, std::string& reason) {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_) {
            reason = mpg123_plain_strerror(error);
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_open(handle_, path.c_str()) != MPG123_OK ||
            mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) {
            reason = mpg123_strerror(handle_);
            return false;
        }
        // Whatever the file holds, 16-bit samples at its own rate and channel count.
        mpg123_format_none(handle_);
        if (mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
            reason = mpg123_strerror(handle_);
            return false;
        }
        off_t length = mpg123_length(handle_);
        if (length <= 0 || rate <= 0 || channels <= 0) {
            reason = "no audio frames";
            return false;
        }
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        frames_ = static_cast<size_t>(length);
        return true;
    }

    void seek(size_t frame) override { seekTo_ = static_cast<off_t>(std::min(frame, frames_)); }

    size_t read(int16_t* out, size_t count) override {
        if (seekTo_ >= 0) {
            mpg123_seek(handle_, seekTo_, SEEK_SET);
            seekTo_ = -1;
        }
        size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
        size_t done = 0;
        while (done < count) {
            size_t got = 0;
            int status = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out) + done * frameBytes,
                                     (count - done) * frameBytes, &got);
            done += got / frameBytes;
            if (status == MPG123_DONE) {
                // Now the length is known to the sample.
                off_t end = mpg123_tell(handle_);
                if (end > 0) frames_ = static_cast<size_t>(end);
            }
            if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
            if (got == 0 && status == MPG123_OK) break;
        }
        return done;
    }

private:
    mpg123_handle* handle_ = nullptr;
    off_t seekTo_ = 0;  // where the next read starts, −1: where the last one ended
};

// A WAV is small (a tone, an effect): held whole, in its own rate and channels.
class WavSource : public AudioSource {
public:
    bool open(const std::string& path, std::string& reason) {
        SDL_AudioSpec wav;
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV(path.c_str(), &wav, &data, &bytes)) {
            reason = SDL_GetError();
            return false;
        }
        SDL_AudioCVT cvt;
        int built =
            SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq);
        if (built < 0) {
            SDL_FreeWAV(data);
            reason = SDL_GetError();
            return false;
        }
        std::vector<Uint8> buffer(static_cast<size_t>(bytes) *
                                  static_cast<size_t>(std::max(1, cvt.len_mult)));
        if (bytes > 0) std::memcpy(buffer.data(), data, bytes);
        SDL_FreeWAV(data);
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(bytes);
        if (built == 1 && SDL_ConvertAudio(&cvt) != 0) {
            reason = SDL_GetError();
            return false;
        }
        size_t converted = built == 1 ? static_cast<size_t>(cvt.len_cvt) : bytes;
        rate_ = wav.freq;
        channels_ = wav.channels;
        frames_ = converted / (sizeof(int16_t) * static_cast<size_t>(channels_));
        samples_.resize(frames_ * static_cast<size_t>(channels_));
        if (!samples_.empty()) std::memcpy(samples_.data(), buffer.data(), samples_.size() * sizeof(int16_t));
        if (frames_ == 0 || rate_ <= 0) {
            reason = "no audio frames";
            return false;
        }
        return true;
    }

    void seek(size_t frame) override { cursor_ = std::min(frame, frames_); }

    size_t read(int16_t* out, size_t count) override {
        size_t n = std::min(count, frames_ - cursor_);
        size_t ch = static_cast<size_t>(channels_);
        if (n > 0) std::memcpy(out, samples_.data() + cursor_ * ch, n * ch * sizeof(int16_t));
        cursor_ += n;
        return n;
    }

private:
    std::vector<int16_t> samples_;
    size_t cursor_ = 0;
};

bool looksLikeWav(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char magic[4] = {};
    size_t got = fread(magic, 1, sizeof magic, f);
    fclose(f);
    return got == sizeof magic && std::memcmp(magic, "RIFF", 4) == 0;
}

}  // namespace

std::unique_ptr<AudioSource> openAudioSource(const std::string& path, std::string& reason) {
    if (looksLikeWav(path)) {
        auto wav = std::make_unique<WavSource>();
        if (wav->open(path, reason)) return wav;
        return nullptr;
    }
    auto mp3 = std::make_unique<Mp3Source>();
    if (mp3->open(path, reason)) return mp3;
    return nullptr;
}

}  // namespace stage
