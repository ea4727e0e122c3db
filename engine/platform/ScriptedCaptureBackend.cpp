// A recording fed in from a file, delivered at the pace of the engine clock as a microphone would
// deliver it, then silence: the stop rules see what they would see from a student.
#include "base/Clock.h"
#include "platform/AudioCapture.h"
#include "platform/CaptureBackend.h"

namespace stage {
namespace {

class ScriptedCaptureBackend : public CaptureBackend {
public:
    explicit ScriptedCaptureBackend(std::vector<int16_t> samples) : samples_(std::move(samples)) {}

    bool start(std::string&) override {
        startMs_ = clock::nowMs();
        delivered_ = 0;
        return true;
    }

    void read(std::vector<int16_t>& out) override {
        int64_t due = (clock::nowMs() - startMs_) * AudioCapture::kSampleRate / 1000;
        for (; delivered_ < due; ++delivered_)
            out.push_back(delivered_ < static_cast<int64_t>(samples_.size()) ? samples_[delivered_] : 0);
    }

    void stop() override {}

private:
    std::vector<int16_t> samples_;
    int64_t startMs_ = 0;
    int64_t delivered_ = 0;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeScriptedCaptureBackend(std::vector<int16_t> samples) {
    return std::make_unique<ScriptedCaptureBackend>(std::move(samples));
}

}  // namespace stage
