// No capture device: the reason is the whole answer.
#include "platform/CaptureBackend.h"

namespace stage {
namespace {

class NullCaptureBackend : public CaptureBackend {
public:
    explicit NullCaptureBackend(std::string reason) : reason_(std::move(reason)) {}
    bool start(std::string& error) override {
        error = reason_;
        return false;
    }
    void read(std::vector<int16_t>&) override {}
    void stop() override {}

private:
    std::string reason_;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeNullCaptureBackend(std::string reason) {
    return std::make_unique<NullCaptureBackend>(std::move(reason));
}

}  // namespace stage
