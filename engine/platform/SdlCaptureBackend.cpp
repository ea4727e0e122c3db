// The default capture device through SDL, opened for one recording at a time; SDL converts what the
// microphone gives into the 16 kHz mono samples asked for.
#include <SDL.h>

#include "base/Log.h"
#include "platform/AudioCapture.h"
#include "platform/CaptureBackend.h"

namespace stage {
namespace {

class SdlCaptureBackend : public CaptureBackend {
public:
    ~SdlCaptureBackend() override {
        stop();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool start(std::string& error) override {
        stop();
        if (!subsystem_) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                error = std::string("no sound system (") + SDL_GetError() + ")";
                return false;
            }
            subsystem_ = true;
        }
        // A count of 0 can also mean "unknown" (some drivers list nothing), so only the open decides.
        SDL_AudioSpec want{}, have{};
        want.freq = AudioCapture::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
        if (device_ == 0) {
            error = std::string("no capture device (") + SDL_GetError() + ")";
            return false;
        }
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void read(std::vector<int16_t>& out) override {
        if (device_ == 0) return;
        Uint32 bytes = SDL_GetQueuedAudioSize(device_);
        if (bytes < sizeof(int16_t)) return;
        size_t at = out.size();
        out.resize(at + bytes / sizeof(int16_t));
        Uint32 got = SDL_DequeueAudio(device_, out.data() + at, bytes - bytes % sizeof(int16_t));
        out.resize(at + got / sizeof(int16_t));
    }

    void stop() override {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

private:
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeSdlCaptureBackend() {
    return std::make_unique<SdlCaptureBackend>();
}

}  // namespace stage
