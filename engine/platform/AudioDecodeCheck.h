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

    // True when the decoder takes the file, with its length as the decoder gives it (0 when it
    // cannot tell); otherwise false with its reason. Without a decoder (no dummy driver) every
    // readable file passes, its length unknown.
    bool decodes(const std::string& path, std::string& reason, double& seconds);

private:
    bool open();

    enum class State { Closed, Open, Failed } state_ = State::Closed;
    struct Verdict {
        std::string why;  // empty: it decodes
        double seconds = 0;
    };
    std::map<std::string, Verdict> verdicts_;  // by path, size and time
};

}  // namespace stage
