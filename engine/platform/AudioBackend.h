// The backends the audio engine plays through; only the engine's own files include this.
#pragma once
#include <memory>
#include <string>

namespace stage {

// What the engine needs of a device. The engine keeps the user-visible state; a backend only does
// the work, so the real and the silent backend cannot disagree about what "paused" means.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool hasDevice() const = 0;
    // Whether the device is open this moment (a quiet one is closed until the next sound).
    virtual bool deviceOpen() const { return false; }
    // Once a frame: lets a device that has had nothing to play for a while go.
    virtual void settle() {}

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
    // From `at` (kept inside the span), only the span `from` … `to` (`to` <= `from`: to the end of the
    // file), at the speed last set; `paused` leaves it paused there, without a sound.
    virtual void startSpan(double from, double to, bool loop, double at, bool paused) = 0;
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

// Without a device: the same state, no sound, time from the engine clock.
std::unique_ptr<AudioBackend> makeNullBackend();
// SDL_mixer on the device; null (with SDL's reason) when no device can be opened.
std::unique_ptr<AudioBackend> openMixerBackend(std::string& reason);

}  // namespace stage
