// The audio engine: one background-music channel and short effects.
// A real backend plays through SDL2_mixer; when no device can be opened a null backend keeps the
// same state (what is playing, paused or stopped, where and how fast) without sound, so logic and
// tests behave the same. A plain play of music is SDL_mixer's stream; a span, a seek or another
// speed is played sample-exact from the decoder's stream of the file, seeked to where it starts and
// converted for the device only as it is heard, faster or slower with its pitch kept.
// The null backend still opens each music file with the real decoder, so a file a device could not
// play is refused headless too, and music there ends at the length that decoder gives.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace stage {

enum class MusicState { Stopped, Playing, Paused };

class AudioBackend;

class AudioEngine {
public:
    static AudioEngine* getInstance();

    // Opens the device (or falls back to silence, logging one line). `forceNull` skips the device.
    void init(bool forceNull = false);
    void shutdown();
    bool hasDevice() const;
    // A device with nothing to play for half a second is closed (its thread would wake the process
    // some twenty times a second to feed it silence) and opened again by the next sound.
    bool deviceOpen() const;

    // Background music: one piece at a time; playing a new one replaces the current one.
    void playBackgroundMusic(const std::string& path, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Stops playback but keeps the data loaded for the next play.
    void stopBackgroundMusic();
    MusicState musicState() const;
    // The file name of the current (or last) music, empty if none was played.
    const std::string& musicName() const;
    // The music last asked for when it could not be played (unreadable, or not decodable), and why;
    // both empty once a later music plays.
    const std::string& unplayableMusic() const { return unplayableName_; }
    const std::string& unplayableReason() const { return unplayableReason_; }
    // Seconds into the current music (0 when stopped).
    double musicPosition() const;
    // Seconds of the current music as its decoder gives them; 0 when unknown.
    double musicDuration() const;

    // Plays `path` from `from` to `to` seconds (`to` <= `from`: to the end), starting at `at`
    // (before `from`: at `from`; kept inside the span), from the start of the span again each time
    // it ends while `loop` holds.
    void playMusicSpan(const std::string& path, double from, double to, bool loop, double at = -1);
    // Makes `path` the current music, paused at `seconds` of the whole file without a sound:
    // resuming plays on from there.
    void cueBackgroundMusic(const std::string& path, double seconds);
    // Gives the current music a new span without restarting it; a position outside the new span
    // moves to its start. (0, 0, false) is the whole file once.
    void setMusicSpan(double from, double to, bool loop);
    // Moves the current (playing or paused) music to `seconds`, kept inside its span.
    void seekMusic(double seconds);
    // Playback speed of the music, kMinSpeed … kMaxSpeed, the pitch kept; it stays set across
    // pieces until changed (1.0 after init).
    void setMusicSpeed(float speed);
    float musicSpeed() const;
    static constexpr float kMinSpeed = 0.5f;
    static constexpr float kMaxSpeed = 2.0f;
    // Once a frame: notices music and effects that ran out (the silent backend's never do).
    void update();

    // Effects: ids are non-zero; 0 means nothing was started.
    void preloadEffect(const std::string& path);
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float effectsVolume() const;
    // Stopped for ids that finished, were stopped, or were never handed out.
    MusicState effectState(unsigned id) const;

    ~AudioEngine();

private:
    AudioEngine();
    // The device's handle for a live effect id, or -1.
    int channelOf(unsigned id) const;
    void refreshMusicState() const;
    void reportOnce(const std::string& path, const std::string& reason);
    // Loads `path` as the current music, to be started next; when the backend refuses it, reports it
    // once, keeps it as the unplayable music and returns false, the current music left as it was.
    bool takeMusic(const std::string& path);

    std::unique_ptr<AudioBackend> backend_;
    std::string musicName_;
    mutable MusicState musicState_ = MusicState::Stopped;
    float speed_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::map<unsigned, int> effectChannels_;
    std::map<int, unsigned> channelOwners_;
    float effectsVolume_ = 1.0f;
    std::set<std::string> reported_;
    std::string unplayableName_, unplayableReason_;
    // Music asked for while its file was still arriving; played by update() once it is here.
    struct WaitingMusic {
        std::string path;
        bool loop = false;
        bool paused = false;
        bool span = false;  // playMusicSpan's, from `from` to `to`, starting at `at`
        double from = 0, to = 0, at = -1;
    };
    std::optional<WaitingMusic> waiting_;
};

}  // namespace stage
