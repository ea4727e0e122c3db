// Where a recording's samples come from: a capture device, a recording fed in by a script, or nothing
// (no device). Samples are 16-bit mono at AudioCapture::kSampleRate.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Begins delivering; false and the reason in `error` when it cannot.
    virtual bool start(std::string& error) = 0;
    // Appends what has arrived since the last call.
    virtual void read(std::vector<int16_t>& out) = 0;
    virtual void stop() = 0;
};

// The platform's default capture device through SDL (the desktop, and Android through SDL's glue).
std::unique_ptr<CaptureBackend> makeSdlCaptureBackend();
// No device: every start fails with `reason`.
std::unique_ptr<CaptureBackend> makeNullCaptureBackend(std::string reason);
// Plays `samples` out as if spoken into a device, at the engine clock's pace (virtual in headless
// runs), then silence.
std::unique_ptr<CaptureBackend> makeScriptedCaptureBackend(std::vector<int16_t> samples);

}  // namespace stage
