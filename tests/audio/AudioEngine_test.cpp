// The audio engine's state machine on the silent backend (virtual clock), and the SDL2_mixer
// backend on SDL's dummy device for what only a real decoder can show.
#include "platform/AudioEngine.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "audio/TestAssets.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

using stage::AudioEngine;
using stage::MusicState;

namespace {

class SilentAudio : public ::testing::Test {
protected:
    void SetUp() override {
        stage::logsink::setQuiet(true);
        // Real MP3s: without a device the files still go through the decoder.
        assets.copyAsset("a.mp3", "200912C.mp3");  // minutes long: nothing here runs out by accident
        assets.copyAsset("b.mp3", "201312C.mp3");
        assets.write("fx.wav", "not decoded without a device");
        stage::FileUtils::getInstance()->setAssetsDir(assets.dir());
        stage::clock::useVirtual(true);
        audio.init(true);
    }
    void TearDown() override {
        audio.shutdown();
        stage::clock::useVirtual(false);
        stage::logsink::setQuiet(false);
    }

    TestAssets assets;
    AudioEngine& audio = *AudioEngine::getInstance();
};

TEST_F(SilentAudio, InitWithoutDeviceSaysSoOnce) {
    stage::LogCapture log;
    audio.init(true);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SilentAudio, MusicKeepsItsPlaceAcrossPauseAndStartsOverAfterStop) {
    audio.playBackgroundMusic("a.mp3", false);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_EQ(audio.musicName(), "a.mp3");
    stage::clock::advance(10);
    audio.pauseBackgroundMusic();
    stage::clock::advance(30);
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 10);
    audio.resumeBackgroundMusic();
    stage::clock::advance(5);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 15);

    audio.pauseBackgroundMusic();
    audio.stopBackgroundMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    EXPECT_EQ(audio.musicName(), "a.mp3");
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped) << "resume only continues paused music";
    audio.playBackgroundMusic("a.mp3", false);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);
}

TEST_F(SilentAudio, NewMusicReplacesTheCurrentOneFromItsStart) {
    audio.playBackgroundMusic("a.mp3", false);
    stage::clock::advance(3);
    audio.playBackgroundMusic("b.mp3", false);
    EXPECT_EQ(audio.musicName(), "b.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);
}

// A file the host is still fetching (a browser) counts as there, and music asked of it starts
// once it has arrived; a pause meanwhile holds it, a stop or other music drops it.
TEST_F(SilentAudio, MusicOfAFileStillArrivingStartsWhenItIsHere) {
    stage::FileUtils& files = *stage::FileUtils::getInstance();
    std::map<std::string, std::function<void(bool)>> fetching;
    files.setAssetFetcher(
        [&](const std::string& name, std::function<void(bool)> done) { fetching[name] = done; });
    files.prefetch("a.mp3");
    EXPECT_TRUE(fetching.empty()) << "a file that is here is not fetched";
    files.prefetch("late.mp3");
    files.prefetch("late.mp3");
    ASSERT_EQ(fetching.size(), 1u);
    EXPECT_TRUE(files.isFileExist("late.mp3"));

    audio.playBackgroundMusic("late.mp3", false);
    audio.pauseBackgroundMusic();
    assets.copyAsset("late.mp3", "200912C.mp3");
    fetching["late.mp3"](true);
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped) << "paused before it arrived";
    audio.resumeBackgroundMusic();
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_EQ(audio.musicName(), "late.mp3");

    fetching.clear();
    files.prefetch("later.mp3");
    audio.playBackgroundMusic("later.mp3", false);
    audio.playBackgroundMusic("a.mp3", false);
    assets.copyAsset("later.mp3", "200912C.mp3");
    fetching["later.mp3"](true);
    audio.update();
    EXPECT_EQ(audio.musicName(), "a.mp3") << "the later choice stands";

    // A span keeps its bounds while it waits.
    fetching.clear();
    files.prefetch("span.mp3");
    audio.playMusicSpan("span.mp3", 0.5, 0.75, true);
    assets.copyAsset("span.mp3", "200912C.mp3");
    fetching["span.mp3"](true);
    audio.update();
    EXPECT_EQ(audio.musicName(), "span.mp3");
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0.5);

    // A fetch that fails leaves a file that is not there, reported when played.
    fetching.clear();
    files.prefetch("lost.mp3");
    audio.playBackgroundMusic("lost.mp3", false);
    {
        stage::LogCapture log;
        fetching["lost.mp3"](false);
        audio.update();
    }
    EXPECT_FALSE(files.isFileExist("lost.mp3"));
    EXPECT_EQ(audio.unplayableMusic(), "lost.mp3");
    files.setAssetFetcher(nullptr);
}

// The silent backend's position is the virtual clock times the speed, bounded by the span.
TEST_F(SilentAudio, PositionFollowsTheClockAtTheSetSpeed) {
    struct Case {
        float speed;
        double seconds;
        double position;
    };
    for (Case c : {Case{0.75f, 4, 3}, Case{1.0f, 4, 4}, Case{1.25f, 4, 5}}) {
        audio.setMusicSpeed(c.speed);
        audio.playBackgroundMusic("a.mp3", false);
        stage::clock::advance(c.seconds);
        EXPECT_NEAR(audio.musicPosition(), c.position, 1e-6) << c.speed;
    }
    // A change while playing only affects the time after it, and pausing stops the clock.
    audio.setMusicSpeed(1.0f);
    audio.playBackgroundMusic("a.mp3", false);
    stage::clock::advance(2);
    audio.setMusicSpeed(0.75f);
    stage::clock::advance(4);
    audio.pauseBackgroundMusic();
    stage::clock::advance(10);
    EXPECT_NEAR(audio.musicPosition(), 5, 1e-6);
    EXPECT_FLOAT_EQ(audio.musicSpeed(), 0.75f);

    for (auto [set, kept] : {std::pair{9.0f, AudioEngine::kMaxSpeed},
                             {0.0f, AudioEngine::kMinSpeed},
                             {-1.0f, AudioEngine::kMinSpeed}}) {
        audio.setMusicSpeed(set);
        EXPECT_FLOAT_EQ(audio.musicSpeed(), kept) << set;
    }
    audio.init(true);
    EXPECT_FLOAT_EQ(audio.musicSpeed(), 1.0f) << "a fresh engine plays at normal speed";
}

TEST_F(SilentAudio, SpansEndOrRepeatAndSeeksStayInside) {
    audio.playMusicSpan("a.mp3", 2, 3, false);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 2);
    stage::clock::advance(0.5);
    EXPECT_NEAR(audio.musicPosition(), 2.5, 1e-6);
    stage::clock::advance(0.6);
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped) << "the span's end stops the music";

    audio.playMusicSpan("a.mp3", 2, 3, true);
    stage::clock::advance(2.25);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_NEAR(audio.musicPosition(), 2.25, 1e-6) << "a looping span starts again at its start";

    // Seeks land inside the span; paused music stays paused where it was moved to.
    struct Seek {
        double to;
        double at;
    };
    audio.pauseBackgroundMusic();
    for (Seek c : {Seek{2.5, 2.5}, Seek{0.5, 2}, Seek{3.5, 2}}) {
        audio.seekMusic(c.to);
        EXPECT_NEAR(audio.musicPosition(), c.at, 1e-6) << c.to;
        EXPECT_EQ(audio.musicState(), MusicState::Paused);
    }

    // Widening the span keeps the place; the whole file then plays on past the old end.
    audio.seekMusic(2.75);
    audio.setMusicSpan(0, 0, false);
    audio.resumeBackgroundMusic();
    stage::clock::advance(1);
    EXPECT_NEAR(audio.musicPosition(), 3.75, 1e-6);
    // A span the position lies outside of moves it to the span's start.
    audio.setMusicSpan(10, 12, false);
    EXPECT_NEAR(audio.musicPosition(), 10, 1e-6);

    audio.stopBackgroundMusic();
    audio.seekMusic(5);
    audio.setMusicSpan(1, 2, true);
    EXPECT_EQ(audio.musicState(), MusicState::Stopped) << "stopped music is not moved or started";
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);
    audio.playMusicSpan("missing.mp3", 1, 2, false);
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
}

// Headless runs reach the end of a file as a device would: at the length the decoder gives.
TEST_F(SilentAudio, MusicEndsAtItsDecodedLengthUnlessItLoops) {
    audio.playBackgroundMusic("a.mp3", false);
    double length = audio.musicDuration();
    ASSERT_GT(length, 60) << "the decoder tells the length of a real file";
    stage::clock::advance(length - 0.5);
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    stage::clock::advance(1);
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    EXPECT_DOUBLE_EQ(audio.musicPosition(), 0);

    audio.playBackgroundMusic("a.mp3", true);
    stage::clock::advance(length + 1);
    EXPECT_EQ(audio.musicState(), MusicState::Playing) << "looping music goes round";
    EXPECT_NEAR(audio.musicPosition(), 1, 0.001);

    // A span reaching past the end ends with the file, and so does a seek past it.
    audio.playMusicSpan("a.mp3", length - 1, length + 30, false);
    stage::clock::advance(0.5);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    audio.seekMusic(length + 10);
    audio.update();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
}

// The whole file as the span, started anywhere in it: a seek then goes both ways.
TEST_F(SilentAudio, PlayStartedInsideTheFileSeeksBothWays) {
    audio.playMusicSpan("a.mp3", 0, 0, false, 40);
    EXPECT_NEAR(audio.musicPosition(), 40, 1e-6);
    for (double to : {10.0, 55.0, 0.0}) {
        audio.seekMusic(to);
        EXPECT_NEAR(audio.musicPosition(), to, 1e-6) << to;
    }
    // Inside a span, `at` is kept within it (the end of a looping span is its start again).
    audio.playMusicSpan("a.mp3", 2, 3, true, 9);
    EXPECT_NEAR(audio.musicPosition(), 2, 1e-6);
    audio.playMusicSpan("a.mp3", 2, 3, true, 2.5);
    EXPECT_NEAR(audio.musicPosition(), 2.5, 1e-6);
}

// A file put back in the music channel waits, paused, where it was; resuming goes on from there.
TEST_F(SilentAudio, CuedMusicWaitsPausedWhereItWasPut) {
    audio.playMusicSpan("b.mp3", 1, 2, true);
    audio.cueBackgroundMusic("a.mp3", 5);
    EXPECT_EQ(audio.musicName(), "a.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    stage::clock::advance(3);
    EXPECT_NEAR(audio.musicPosition(), 5, 1e-6);
    audio.resumeBackgroundMusic();
    stage::clock::advance(2);
    EXPECT_NEAR(audio.musicPosition(), 7, 1e-6);
    audio.seekMusic(30);
    EXPECT_NEAR(audio.musicPosition(), 30, 1e-6) << "the whole file is its span";
    audio.cueBackgroundMusic("missing.mp3", 5);
    EXPECT_EQ(audio.musicName(), "a.mp3") << "an unplayable file changes nothing";
}

TEST_F(SilentAudio, UnloadableFilesAreReportedOnceAndChangeNothing) {
    audio.playBackgroundMusic("a.mp3", false);
    stage::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        audio.playBackgroundMusic("missing.mp3", false);
        EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
    }
    audio.preloadEffect("missing.wav");
    EXPECT_EQ(log.lines().size(), 2u) << "one line per file";
    EXPECT_EQ(audio.musicName(), "a.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
}

// Headless runs open music with the real decoder, so a file a device would refuse is refused here
// too: one log line naming it, nothing starts, and the dump's audio says which file and why.
TEST_F(SilentAudio, MusicTheDecoderRefusesIsReportedAndNotPlayed) {
    std::string real = assets.bytesOfAsset("menuselected.mp3");
    ASSERT_GT(real.size(), 64u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage.mp3", std::string(4096, '\x5a')},
        {"empty.mp3", ""},
        {"text.mp3", "ID3 this is not audio\n"},
        {"header-only.mp3", real.substr(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assets.write(c.name, c.bytes);
        audio.playBackgroundMusic("a.mp3", false);
        stage::LogCapture log;
        audio.playBackgroundMusic(c.name, false);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("cannot be decoded"), std::string::npos) << log.lines()[0];
        EXPECT_EQ(audio.musicName(), "a.mp3") << "what played before goes on";
        EXPECT_EQ(audio.unplayableMusic(), c.name);
        EXPECT_NE(audio.unplayableReason().find("cannot be decoded"), std::string::npos);
    }
    audio.playBackgroundMusic("b.mp3", false);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_TRUE(audio.unplayableMusic().empty()) << "a music that plays clears the report";
}

TEST_F(SilentAudio, EffectsAreControlledByTheirIds) {
    audio.preloadEffect("fx.wav");
    unsigned first = audio.playEffect("fx.wav");
    unsigned second = audio.playEffect("fx.wav");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);

    audio.pauseEffect(first);
    EXPECT_EQ(audio.effectState(first), MusicState::Paused);
    EXPECT_EQ(audio.effectState(second), MusicState::Playing);
    audio.resumeEffect(first);
    EXPECT_EQ(audio.effectState(first), MusicState::Playing);
    audio.stopEffect(first);
    EXPECT_EQ(audio.effectState(first), MusicState::Stopped);
    EXPECT_EQ(audio.effectState(second), MusicState::Playing);

    audio.stopAllEffects();
    EXPECT_EQ(audio.effectState(second), MusicState::Stopped);
    unsigned third = audio.playEffect("fx.wav");
    EXPECT_GT(third, second) << "ids are not reused, so a stale id cannot reach a new effect";
    EXPECT_EQ(audio.effectState(0), MusicState::Stopped);
}

TEST_F(SilentAudio, EffectsVolumeStaysWithinRange) {
    for (auto [set, expected] : {std::pair{0.5f, 0.5f}, {-1.0f, 0.0f}, {3.0f, 1.0f}}) {
        audio.setEffectsVolume(set);
        EXPECT_FLOAT_EQ(audio.effectsVolume(), expected) << set;
    }
}

// SDL's dummy driver consumes samples in real time, so a short tone ends by itself. The sounds are
// long enough (against the mixer's 46 ms buffer) that a loaded machine cannot end one between a
// call and the check that follows it.
class DeviceAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        stage::logsink::setQuiet(true);
        assets.writeTone("tone.wav", 0.5);
        assets.write("garbage.mp3", std::string(4096, '\x5a'));
        stage::FileUtils::getInstance()->setAssetsDir(assets.dir());
        audio.init(false);
        if (!audio.hasDevice()) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    }
    void TearDown() override {
        audio.shutdown();
        stage::logsink::setQuiet(false);
    }

    TestAssets assets;
    AudioEngine& audio = *AudioEngine::getInstance();
};

TEST_F(DeviceAudio, MusicThatRunsOutBecomesStopped) {
    audio.playBackgroundMusic("tone.wav", false);
    ASSERT_EQ(audio.musicState(), MusicState::Playing);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    audio.resumeBackgroundMusic();
    // A bound on the wait, not a timing check: the tone lasts 500 ms.
    for (int i = 0; i < 500 && audio.musicState() == MusicState::Playing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update();
    }
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    audio.playBackgroundMusic("tone.wav", false);
    EXPECT_EQ(audio.musicState(), MusicState::Playing) << "the stopped music can be played again";
}

// Paused, the hook takes nothing, so what the position says is exactly what was asked for; playing,
// the span's end stops the music by itself, also when stretched. A plain play is a stream until
// something exact is asked of it.
TEST_F(DeviceAudio, DecodedMusicSeeksExactlyAndSpansEnd) {
    assets.writeTone("long.wav", 2.0);
    audio.playBackgroundMusic("long.wav", false);
    audio.pauseBackgroundMusic();
    EXPECT_NEAR(audio.musicDuration(), 2.0, 0.01);
    for (float speed : {1.0f, 1.25f, 0.75f}) {
        audio.setMusicSpeed(speed);
        audio.seekMusic(1.5);
        EXPECT_NEAR(audio.musicPosition(), 1.5, 0.001) << speed;
        audio.seekMusic(9);
        EXPECT_NEAR(audio.musicPosition(), 2.0, 0.01) << "a seek stays inside the file; " << speed;
    }
    // Plain playing is a stream; another speed asked for while it plays goes on from where it was.
    audio.setMusicSpeed(1.0f);
    audio.playBackgroundMusic("long.wav", false);
    for (int i = 0; i < 500 && audio.musicPosition() < 0.2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double before = audio.musicPosition();
    audio.setMusicSpeed(1.25f);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    // Going on, not starting over; a stall here can only move it further on.
    double after = audio.musicPosition();
    EXPECT_GE(after, before - 0.15);
    EXPECT_LE(after, before + 1.0);
    for (float speed : {1.0f, 1.25f}) {
        audio.setMusicSpeed(speed);
        audio.playMusicSpan("long.wav", 1.0, 1.4, false);
        EXPECT_GE(audio.musicPosition(), 1.0 - 0.001) << speed;
        // A bound on the wait, not a timing check: the span lasts 400 ms.
        for (int i = 0; i < 500 && audio.musicState() == MusicState::Playing; ++i) {
            EXPECT_LE(audio.musicPosition(), 1.4 + 0.001) << speed;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.update();
        }
        EXPECT_EQ(audio.musicState(), MusicState::Stopped) << speed;
    }
}

// A listening MP3 read from the decoder's stream: a start a minute in, seeks back and on, a paused
// cue, all where they were asked for, and the file's length as the decoder finds it.
TEST_F(DeviceAudio, ListeningFileStartsAndSeeksInItsStream) {
    assets.copyAsset("c.mp3", "200912C.mp3");
    audio.playMusicSpan("c.mp3", 0, 0, false, 60);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    EXPECT_GE(audio.musicPosition(), 60 - 0.001);
    EXPECT_GT(audio.musicDuration(), 100);
    audio.pauseBackgroundMusic();
    for (double to : {5.0, 90.0, 0.5}) {
        audio.seekMusic(to);
        EXPECT_NEAR(audio.musicPosition(), to, 0.001) << to;
    }
    audio.cueBackgroundMusic("c.mp3", 12);
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_NEAR(audio.musicPosition(), 12, 0.001) << "a cued file waits where it was put";
    audio.resumeBackgroundMusic();
    for (int i = 0; i < 500 && audio.musicPosition() <= 12.0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(audio.musicPosition(), 12.0) << "and plays on from there";
    EXPECT_LT(audio.musicPosition(), 15.0);

    // A sentence at the panel's speeds, through the stretcher: it ends at its end by itself.
    for (float speed : {0.75f, 1.25f}) {
        audio.setMusicSpeed(speed);
        audio.playMusicSpan("c.mp3", 60, 60.3, false);
        for (int i = 0; i < 500 && audio.musicState() == MusicState::Playing; ++i) {
            EXPECT_LE(audio.musicPosition(), 60.3 + 0.001) << speed;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            audio.update();
        }
        EXPECT_EQ(audio.musicState(), MusicState::Stopped) << speed;
    }
    audio.setMusicSpeed(1.0f);
}

TEST_F(DeviceAudio, UndecodableMusicLeavesTheCurrentOnePlaying) {
    audio.playBackgroundMusic("tone.wav", true);
    stage::LogCapture log;
    audio.playBackgroundMusic("garbage.mp3", false);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(audio.musicName(), "tone.wav");
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
}

TEST_F(DeviceAudio, EffectsPlayOnChannelsAndStopById) {
    audio.preloadEffect("tone.wav");
    unsigned id = audio.playEffect("tone.wav", true);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(audio.effectState(id), MusicState::Playing);
    audio.pauseEffect(id);
    EXPECT_EQ(audio.effectState(id), MusicState::Paused);
    audio.stopEffect(id);
    EXPECT_EQ(audio.effectState(id), MusicState::Stopped);
    EXPECT_EQ(audio.playEffect("garbage.mp3"), 0u);
}

// Nothing to play for half a second closes the device (its thread would go on waking the process
// to feed it silence); what was paused keeps its place, and the next sound opens it and plays.
TEST_F(DeviceAudio, QuietDeviceIsReleasedAndTheNextSoundPlays) {
    assets.writeTone("long.wav", 2.0);
    // A bound on the wait, not a timing check.
    auto settled = [&](int bound = 300) {
        for (int i = 0; i < bound && audio.deviceOpen(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.update();
        }
        return !audio.deviceOpen();
    };
    auto playsOnFrom = [&](double from) {
        for (int i = 0; i < 500 && audio.musicPosition() <= from + 0.05; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return audio.musicPosition() > from + 0.05;
    };
    EXPECT_TRUE(audio.deviceOpen());
    ASSERT_TRUE(settled()) << "nothing has played since the device opened";

    unsigned id = audio.playEffect("tone.wav");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(audio.deviceOpen());
    EXPECT_EQ(audio.effectState(id), MusicState::Playing);
    ASSERT_TRUE(settled()) << "the effect ran out";
    EXPECT_EQ(audio.effectState(id), MusicState::Stopped);

    // A paused effect would go on: it holds the device.
    id = audio.playEffect("tone.wav", true);
    audio.pauseEffect(id);
    EXPECT_FALSE(settled(100));
    EXPECT_EQ(audio.effectState(id), MusicState::Paused);
    audio.stopEffect(id);
    ASSERT_TRUE(settled());

    // Paused music, as a stream and cued, waits where it was through the release.
    audio.playBackgroundMusic("long.wav", false);
    ASSERT_TRUE(playsOnFrom(0.2));
    audio.pauseBackgroundMusic();
    double paused = audio.musicPosition();
    ASSERT_TRUE(settled()) << "paused music";
    EXPECT_NEAR(audio.musicPosition(), paused, 0.05);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.deviceOpen());
    EXPECT_TRUE(playsOnFrom(paused)) << "and plays on from there";
    audio.stopBackgroundMusic();

    audio.cueBackgroundMusic("long.wav", 1.6);
    ASSERT_TRUE(settled()) << "cued music";
    EXPECT_NEAR(audio.musicPosition(), 1.6, 0.001);
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(playsOnFrom(1.6));
    for (int i = 0; i < 500 && audio.musicState() == MusicState::Playing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.update();
    }
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    ASSERT_TRUE(settled()) << "the music ran out";
    audio.playBackgroundMusic("tone.wav", false);
    EXPECT_TRUE(playsOnFrom(0.0)) << "a plain play opens the device again";
}

}  // namespace
