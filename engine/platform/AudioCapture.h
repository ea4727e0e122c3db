// Audio capture: one recording at a time from the microphone, 16-bit mono at 16 kHz. A recording
// stops on stop() (a tap), after 1.5 s of silence that follows speech, or at its maximum length.
// Headless runs have no device; a recording fed with feedNext() (the script's `mic`) stands in for
// the next one, so tests hear exactly what they mean to.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class CaptureBackend;

enum class CaptureState { Idle, Recording, Done, Failed };
enum class CaptureEnd { None, Tapped, Silence, MaxLength };

class AudioCapture {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr double kSilenceSeconds = 1.5;

    static AudioCapture* getInstance();

    // `noDevice`: headless, only fed recordings can be made.
    void init(bool noDevice = false);
    void shutdown();

    // Starts a recording of at most `maxSeconds`; false (state Failed, message() says why) when no
    // device can record. A recording under way is kept.
    bool start(double maxSeconds);
    // Ends the recording under way, keeping what it has.
    void stop();
    // Drops the recording under way or done, back to Idle.
    void cancel();
    // While recording, once a frame: takes in what the device captured and applies the stop rules.
    void update();

    CaptureState state() const { return state_; }
    CaptureEnd endReason() const { return end_; }
    // Whether anything louder than room noise was heard.
    bool heardSpeech() const { return speechAt_ >= 0; }
    const std::string& message() const { return message_; }
    const std::vector<int16_t>& samples() const { return samples_; }
    double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
    // The loudness of the last 0.1 s, 0 … 1, for a level meter.
    float level() const;

    // The next recording is this file's sound instead of the device's; false (logged) when the file
    // is not a readable WAV file.
    bool feedNext(const std::string& wavPath);
    bool hasFeed() const { return feed_ != nullptr; }

    // Writes the recording as a 16 kHz mono WAV file; false (logged) on failure.
    bool saveWav(const std::string& path) const;

    ~AudioCapture();

private:
    AudioCapture();
    void finish(CaptureEnd reason);
    void scan();

    std::unique_ptr<CaptureBackend> device_;
    std::unique_ptr<CaptureBackend> active_;
    std::unique_ptr<std::vector<int16_t>> feed_;
    bool activeIsDevice_ = false;
    CaptureState state_ = CaptureState::Idle;
    CaptureEnd end_ = CaptureEnd::None;
    std::string message_;
    std::vector<int16_t> samples_;
    size_t maxSamples_ = 0;
    size_t scanned_ = 0;    // samples already judged loud or quiet, in whole blocks
    long speechAt_ = -1;    // first sample of the first loud stretch
    long loudRun_ = 0;      // consecutive loud blocks
    size_t quietFrom_ = 0;  // first sample of the quiet stretch that ends the recording so far
};

// 16-bit mono samples at `rate` from a WAV file, converted from what it holds; false and the reason.
bool readWavMono(const std::string& path, int rate, std::vector<int16_t>& out, std::string& error);
bool writeWavMono(const std::string& path, int rate, const std::vector<int16_t>& samples, std::string& error);

}  // namespace stage
