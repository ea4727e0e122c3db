// A music file read as it plays, in its own rate and channels: an MP3 through the decoder's stream
// (a seek goes straight to its sample, nothing before it is converted), a WAV from memory. What the
// device wants is made of it only as it is heard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace stage {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Frames in the file (a frame: one sample of each channel).
    size_t frames() const { return frames_; }
    // The next read starts at `frame` (kept inside the file).
    virtual void seek(size_t frame) = 0;
    // Up to `count` frames of interleaved 16-bit samples; fewer only at the end of the file.
    virtual size_t read(int16_t* out, size_t count) = 0;

protected:
    int rate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
};

// The source for `path`, or null with the reason.
std::unique_ptr<AudioSource> openAudioSource(const std::string& path, std::string& reason);

}  // namespace stage
