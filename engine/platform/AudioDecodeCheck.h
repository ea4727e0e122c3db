// Opens music files with the real decoder without a sound device: SDL_mixer only decodes once it is
// opened, so it is opened on SDL's dummy driver, which plays nowhere. Opened at the first file and
// closed with the owner, so a run that plays no music never starts the audio subsystem.
#pragma once
#include <map>
#include <string>

namespace stage {

class DecodeCheck {
public:
    ~DecodeCheck();

    // True when the decoder takes the file; otherwise false with its reason. Without a decoder
    // (no dummy driver) every readable file passes, as before.
    bool decodes(const std::string& path, std::string& reason);

private:
    bool open();

    enum class State { Closed, Open, Failed } state_ = State::Closed;
    std::map<std::string, std::string> verdicts_;  // path, size and time → why it fails, or empty
};

}  // namespace stage
