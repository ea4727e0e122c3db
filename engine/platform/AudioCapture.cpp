/*
 * Collects 16-bit mono samples from a capture backend into one buffer and decides when the
 * recording is over; it also converts WAV files to and from such samples. start() chooses a fed
 * recording if one is waiting and the device otherwise, and each update() pulls in new samples,
 * which scan() judges in whole blocks. A recording ends through finish(), which stops the backend
 * but leaves the samples for level() and saveWav(). cancel() is the common reset that init(),
 * shutdown() and start() run first, so no counters carry over between recordings.
 */
#include "platform/AudioCapture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Log.h"
#include "platform/CaptureBackend.h"

namespace stage {
namespace {

// Loudness is judged per 20 ms block. Room noise through a laptop microphone sits near −50 dBFS and
// quiet speech above −35 dBFS; a tenth of a second of loud blocks counts as speech begun.
constexpr size_t kBlock = AudioCapture::kSampleRate / 50;
// On the 16-bit scale 600 / 32768 is about −34.7 dBFS, just above the −35 dBFS line between room
// noise and quiet speech.
constexpr double kLoudRms = 600.0;
constexpr long kSpeechBlocks = 5;

double blockRms(const int16_t* samples, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    // An empty block counts as silence instead of dividing by zero.
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

}  // namespace

AudioCapture* AudioCapture::getInstance() {
    static AudioCapture instance;
    return &instance;
}

AudioCapture::AudioCapture() = default;
AudioCapture::~AudioCapture() = default;

void AudioCapture::init(bool noDevice) {
    // Must come before device_ is replaced, because cancel() stops a running recording through the
    // old backend.
    cancel();
    feed_.reset();
    device_ = noDevice
                  ? makeNullCaptureBackend("no capture device in a headless run (feed one with mic FILE.wav)")
                  : makeSdlCaptureBackend();
}

void AudioCapture::shutdown() {
    cancel();
    feed_.reset();
    device_.reset();
}

bool AudioCapture::start(double maxSeconds) {
    // The recording under way also keeps its own limit; the new maxSeconds is ignored.
    if (state_ == CaptureState::Recording) return true;
    cancel();
    // A feed serves one recording: it is used up here even if the backend then fails to start, and
    // the start after it goes back to the device.
    if (feed_) {
        active_ = makeScriptedCaptureBackend(std::move(*feed_));
        feed_.reset();
        activeIsDevice_ = false;
    } else {
        if (!device_) device_ = makeNullCaptureBackend("audio capture was not set up");
        activeIsDevice_ = true;
    }
    CaptureBackend* backend = activeIsDevice_ ? device_.get() : active_.get();
    std::string error;
    if (!backend->start(error)) {
        message_ = error;
        state_ = CaptureState::Failed;
        active_.reset();
        logWarning("capture: %s", error.c_str());
        return false;
    }
    // The limit is never below half a second: 0.1 s asked for gives 8000 samples, 30 s gives
    // 480000. Reserving them now spares reallocation while samples come in.
    maxSamples_ = static_cast<size_t>(std::max(0.5, maxSeconds) * kSampleRate);
    samples_.reserve(maxSamples_);
    state_ = CaptureState::Recording;
    return true;
}

void AudioCapture::stop() {
    if (state_ != CaptureState::Recording) return;
    // Takes in what arrived since the last frame. That may itself end the recording by silence or
    // length, so the state is checked again and the earlier reason stands.
    update();
    if (state_ == CaptureState::Recording) finish(CaptureEnd::Tapped);
}

void AudioCapture::cancel() {
    if (state_ == CaptureState::Recording) {
        // Backends are stopped only while recording, since finish() has already done it for a
        // recording that is Done.
        if (activeIsDevice_ && device_) device_->stop();
        if (active_) active_->stop();
    }
    active_.reset();
    state_ = CaptureState::Idle;
    end_ = CaptureEnd::None;
    message_.clear();
    samples_.clear();
    scanned_ = 0;
    speechAt_ = -1;
    loudRun_ = 0;
    quietFrom_ = 0;
}

void AudioCapture::update() {
    if (state_ != CaptureState::Recording) return;
    CaptureBackend* backend = activeIsDevice_ ? device_.get() : active_.get();
    backend->read(samples_);
    // Cut before scan(), so that sound past the limit cannot affect the verdict. If silence and
    // the limit fall into the same update, scan() comes first and the reason is Silence.
    if (samples_.size() > maxSamples_) samples_.resize(maxSamples_);
    scan();
    if (state_ != CaptureState::Recording) return;
    if (samples_.size() >= maxSamples_) finish(CaptureEnd::MaxLength);
}

// Judges the whole blocks that arrived; ends the recording at the first 1.5 s of quiet after speech.
void AudioCapture::scan() {
    const size_t silence = static_cast<size_t>(kSilenceSeconds * kSampleRate);
    // A remainder shorter than a block waits for the next update: of 1000 samples, three blocks of
    // 320 are judged and 40 stay.
    while (scanned_ + kBlock <= samples_.size()) {
        bool loud = blockRms(samples_.data() + scanned_, kBlock) > kLoudRms;
        scanned_ += kBlock;
        if (loud) {
            // The fifth loud block in a row marks speech, dated back to the first of them: with
            // blocks 10 to 14 loud, scanned_ is 4800 and speechAt_ becomes 4800 − 1600 = 3200.
            // Later stretches do not move it.
            if (++loudRun_ == kSpeechBlocks && speechAt_ < 0)
                speechAt_ = static_cast<long>(scanned_ - kSpeechBlocks * kBlock);
            // Any loud block restarts the quiet, even one too short to count as speech.
            quietFrom_ = scanned_;
        } else {
            loudRun_ = 0;
        }
        // Quiet before speech never ends a recording. With the last loud block ending at sample
        // 48000, this holds once scanned_ reaches 72000, and the recording is cut to 52000
        // samples.
        if (speechAt_ >= 0 && scanned_ - quietFrom_ >= silence) {
            // Keeps a little of the quiet, so the last word is not cut off on playback.
            samples_.resize(std::min(samples_.size(), quietFrom_ + kSampleRate / 4));
            finish(CaptureEnd::Silence);
            return;
        }
    }
}

void AudioCapture::finish(CaptureEnd reason) {
    if (activeIsDevice_ && device_) device_->stop();
    if (active_) active_->stop();
    active_.reset();
    end_ = reason;
    state_ = CaptureState::Done;
}

float AudioCapture::level() const {
    size_t count = std::min(samples_.size(), static_cast<size_t>(kSampleRate / 10));
    if (!count) return 0;
    // Measures the newest 1600 samples, or fewer at the start. An RMS of 3276.8 is −20 dB and
    // gives about 0.67; the floor of 1.0 below keeps digital silence out of log10(0).
    double rms = blockRms(samples_.data() + samples_.size() - count, count);
    // −60 dBFS … 0 dBFS as 0 … 1.
    double db = 20 * std::log10(std::max(rms, 1.0) / 32768.0);
    return static_cast<float>(std::clamp((db + 60) / 60, 0.0, 1.0));
}

bool AudioCapture::feedNext(const std::string& wavPath) {
    auto samples = std::make_unique<std::vector<int16_t>>();
    std::string error;
    // Decoded now into a vector of its own, so a file that fails leaves an earlier feed in place.
    if (!readWavMono(wavPath, kSampleRate, *samples, error)) {
        logError("mic: %s: %s", wavPath.c_str(), error.c_str());
        return false;
    }
    feed_ = std::move(samples);
    return true;
}

bool AudioCapture::saveWav(const std::string& path) const {
    std::string error;
    if (writeWavMono(path, kSampleRate, samples_, error)) return true;
    logError("capture: %s not written: %s", path.c_str(), error.c_str());
    return false;
}

bool readWavMono(const std::string& path, int rate, std::vector<int16_t>& out, std::string& error) {
    out.clear();
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 length = 0;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = "cannot open it";
        return false;
    }
    // The 1 makes SDL close the file whether or not loading succeeds, so neither path closes it
    // here.
    if (!SDL_LoadWAV_RW(file, 1, &wav, &data, &length)) {
        error = std::string("not a WAV file SDL can read (") + SDL_GetError() + ")";
        return false;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_S16SYS, 1, rate);
    // Without the flush the stream could hold back the last samples, waiting for more input to
    // resample.
    bool ok = stream && SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
        ok = got >= 0;
        out.resize(ok ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
    }
    if (!ok) error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
    if (stream) SDL_FreeAudioStream(stream);
    SDL_FreeWAV(data);
    return ok;
}

bool writeWavMono(const std::string& path, int rate, const std::vector<int16_t>& samples,
                  std::string& error) {
    // The canonical 44-byte header of 16-bit PCM, little-endian as the format is.
    auto u32 = [](std::string& s, uint32_t v) {
        // Written byte by byte, so the file is the same whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string header = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: one second at 16 kHz is 32000 bytes of
    // samples and 32036 here.
    u32(header, 36 + bytes);
    header += "WAVEfmt ";
    u32(header, 16);
    u16(header, 1);
    u16(header, 1);
    u32(header, static_cast<uint32_t>(rate));
    u32(header, static_cast<uint32_t>(rate) * 2);
    u16(header, 2);
    u16(header, 16);
    header += "data";
    u32(header, bytes);
    std::string body;
    body.reserve(bytes);
    for (int16_t v : samples) u16(body, static_cast<uint16_t>(v));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create it";
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(body.data(), 1, body.size(), f) == body.size();
    // fclose stands first so that the file is closed even after a failed write, and an error met
    // while flushing its buffer counts too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = "write failed";
    return ok;
}

}  // namespace stage
