#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "base/Clock.h"
#include "platform/AudioBackend.h"
#include "platform/AudioDecodeCheck.h"

namespace stage {

namespace {

bool fileReadable(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Without a device nothing is heard; a file counts as playable when the decoder takes it, as it
// would on a device, and time is the engine clock so that headless runs see the same positions on
// every run. The position is folded forward whenever it is asked for, so a speed change only
// affects the time after it.
class NullBackend : public AudioBackend {
public:
    bool hasDevice() const override { return false; }

    bool loadMusic(const std::string& path, std::string& reason) override {
        if (!fileReadable(path)) {
            reason = "cannot be read";
            return false;
        }
        double seconds = 0;
        if (!decoder_.decodes(path, reason, seconds)) return false;
        length_ = seconds;
        return true;
    }
    void startMusic(bool loop) override {
        position_ = 0;
        from_ = 0;
        to_ = 0;
        loop_ = loop;
        ended_ = false;
        since_ = clock::nowMs();
        running_ = true;
    }
    void pauseMusic() override {
        fold();
        running_ = false;
    }
    void resumeMusic() override {
        if (running_ || ended_) return;
        since_ = clock::nowMs();
        running_ = true;
    }
    void haltMusic() override {
        running_ = false;
        position_ = 0;
    }
    bool musicEnded() override {
        fold();
        return ended_;
    }
    double musicPosition() override {
        fold();
        return position_;
    }
    // The decoder's length; 0 when it could not tell, and such a file then never runs out here.
    double musicDuration() override { return length_; }
    void startSpan(double from, double to, bool loop, double at, bool paused) override {
        startMusic(false);
        setSpan(from, to, loop);
        seek(at);
        if (paused) running_ = false;
    }
    void setSpan(double from, double to, bool loop) override {
        fold();
        from_ = std::max(0.0, from);
        to_ = to > from_ ? to : 0;
        loop_ = loop;
        if (position_ < from_ || (end() > 0 && position_ >= end())) position_ = from_;
    }
    void seek(double seconds) override {
        fold();
        position_ = std::max(seconds, from_);
        if (end() > 0) position_ = std::min(position_, end());
        ended_ = false;
        wrap();
    }
    void setSpeed(float speed) override {
        fold();
        speed_ = speed;
    }

    bool loadEffect(const std::string& path, std::string& reason) override {
        if (fileReadable(path)) return true;
        reason = "cannot be read";
        return false;
    }
    int startEffect(const std::string&, bool, float, float) override {
        int channel = nextChannel_++;
        paused_[channel] = false;
        return channel;
    }
    void pauseChannel(int channel) override { setPaused(channel, true); }
    void resumeChannel(int channel) override { setPaused(channel, false); }
    void haltChannel(int channel) override { paused_.erase(channel); }
    void haltAllChannels() override { paused_.clear(); }
    bool channelBusy(int channel) override { return paused_.count(channel) != 0; }
    bool channelPaused(int channel) override {
        auto it = paused_.find(channel);
        return it != paused_.end() && it->second;
    }
    void setVolume(float) override {}

private:
    void fold() {
        if (!running_) return;
        int64_t now = clock::nowMs();
        position_ += static_cast<double>(now - since_) / 1000.0 * speed_;
        since_ = now;
        wrap();
    }
    // Where the span ends: its own end, or the end of the file as far as the decoder told it.
    double end() const {
        if (to_ > 0) return length_ > 0 ? std::min(to_, length_) : to_;
        return length_;
    }
    // At the end of a span: round again, or stop there.
    void wrap() {
        double last = end();
        if (last <= 0 || position_ < last) return;
        if (loop_ && last > from_) {
            position_ = from_ + std::fmod(position_ - from_, last - from_);
        } else {
            position_ = last;
            ended_ = true;
            running_ = false;
        }
    }
    void setPaused(int channel, bool paused) {
        auto it = paused_.find(channel);
        if (it != paused_.end()) it->second = paused;
    }

    DecodeCheck decoder_;
    double position_ = 0;
    double length_ = 0;  // of the current file, 0 when unknown
    double from_ = 0, to_ = 0;
    bool loop_ = false;
    bool ended_ = false;
    float speed_ = 1.0f;
    int64_t since_ = 0;
    bool running_ = false;
    int nextChannel_ = 0;
    std::map<int, bool> paused_;  // live channels → paused
};

}  // namespace

std::unique_ptr<AudioBackend> makeNullBackend() {
    return std::make_unique<NullBackend>();
}

}  // namespace stage
