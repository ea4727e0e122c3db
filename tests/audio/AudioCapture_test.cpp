/*
 * Drives the recorder with wave files in place of a microphone and checks how a recording ends,
 * what it keeps, and what is refused. The fixture puts the clock under the test's control, so
 * seconds of recording pass without waiting; a test hands over a file with `feedNext`, calls
 * `start`, then steps frames with `runFor`. The recorder is a single shared object, so each test
 * has to leave it shut down. The last test stands outside the fixture and records from the real
 * device path in real time.
 */
#include "platform/AudioCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/TestAssets.h"
#include "base/Clock.h"

using stage::AudioCapture;
using stage::CaptureEnd;
using stage::CaptureState;

namespace {

class AudioCaptureTest : public ::testing::Test {
protected:
    // The virtual clock is switched on before the recorder is set up, and `TearDown` undoes the
    // two in reverse.
    void SetUp() override {
        stage::clock::useVirtual(true);
        capture.init(true);
    }
    void TearDown() override {
        capture.shutdown();
        stage::clock::useVirtual(false);
    }
    // Frames of the virtual clock until the recording ends or `seconds` have passed.
    double runFor(double seconds) {
        double t = 0;
        // Each pass is one frame at 60 a second: the clock moves first, then the recorder is
        // updated. A recording that ends early ends the loop too.
        for (; t < seconds && capture.state() == CaptureState::Recording; t += 1.0 / 60) {
            stage::clock::advance(1.0 / 60);
            capture.update();
        }
        return t;
    }
    // At 16000 samples a second, 5 seconds make 80000 zero samples.
    void writeSilence(const std::string& name, double seconds) {
        std::string error;
        ASSERT_TRUE(stage::writeWavMono(
            assets.path(name), 16000, std::vector<int16_t>(static_cast<size_t>(seconds * 16000), 0), error));
    }

    AudioCapture& capture = *AudioCapture::getInstance();
    TestAssets assets;
};

}  // namespace

TEST_F(AudioCaptureTest, EachWayARecordingEnds) {
    struct Case {
        const char* what;
        double toneSeconds;  // 0: a silent recording
        double maxSeconds;
        double tapAfter;  // < 0: no tap
        CaptureEnd end;
        // Bounds on the length kept. For one second of tone plus the quarter second of quiet that
        // is 1.25, inside 1.2 to 1.3; the tap allows a few frames either way.
        double lowSeconds, highSeconds;  // what the recording keeps
    } cases[] = {
        // Speech, then 1.5 s of quiet: it stops there, keeping a quarter second of the quiet.
        {"speech then quiet", 1.0, 10, -1, CaptureEnd::Silence, 1.2, 1.3},
        // Quiet from the start is a student still thinking: only the maximum ends it.
        {"quiet only", 0, 3, -1, CaptureEnd::MaxLength, 3.0, 3.0},
        {"longer than allowed", 20, 4, -1, CaptureEnd::MaxLength, 4.0, 4.0},
        {"a tap", 3, 10, 1.0, CaptureEnd::Tapped, 0.95, 1.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.toneSeconds > 0)
            assets.writeTone("in.wav", c.toneSeconds);
        else
            writeSilence("in.wav", 5);
        // The feed has to be in place before `start`, which fails when there is neither a feed nor
        // a device.
        ASSERT_TRUE(capture.feedNext(assets.path("in.wav")));
        ASSERT_TRUE(capture.start(c.maxSeconds));
        EXPECT_EQ(capture.state(), CaptureState::Recording);
        if (c.tapAfter >= 0) {
            runFor(c.tapAfter);
            capture.stop();
        } else {
            // One second past the maximum, so a recording that fails to stop by itself is still
            // running at the check below.
            runFor(c.maxSeconds + 1);
        }
        EXPECT_EQ(capture.state(), CaptureState::Done);
        EXPECT_EQ(capture.endReason(), c.end);
        EXPECT_GE(capture.seconds(), c.lowSeconds - 1e-9);
        EXPECT_LE(capture.seconds(), c.highSeconds + 1e-9);
        EXPECT_EQ(capture.heardSpeech(), c.toneSeconds > 0);
        // The recorder outlives the loop's pass, so it is brought back to idle, its samples
        // dropped, before the next case.
        capture.cancel();
        EXPECT_EQ(capture.state(), CaptureState::Idle);
        EXPECT_TRUE(capture.samples().empty());
    }
}

TEST_F(AudioCaptureTest, WithoutADeviceStartSaysSoAndDoesNotWait) {
    EXPECT_FALSE(capture.start(5));
    EXPECT_EQ(capture.state(), CaptureState::Failed);
    EXPECT_NE(capture.message().find("no capture device"), std::string::npos) << capture.message();
    // A feed is for one recording only.
    assets.writeTone("in.wav", 0.5);
    ASSERT_TRUE(capture.feedNext(assets.path("in.wav")));
    EXPECT_TRUE(capture.start(5));
    capture.cancel();
    // The cancelled recording used up the feed, so this start fails like the first.
    EXPECT_FALSE(capture.start(5));
}

TEST_F(AudioCaptureTest, AFileThatIsNoRecordingIsRefusedAndChangesNothing) {
    assets.write("empty.wav", "");
    assets.write("text.wav", "RIFF but not really a wave file at all");
    for (const char* name : {"empty.wav", "text.wav", "missing.wav"}) {
        // The three names stand for an empty file, one that begins like a wave file but is none,
        // and one that does not exist.
        EXPECT_FALSE(capture.feedNext(assets.path(name))) << name;
        EXPECT_FALSE(capture.hasFeed()) << name;
    }
    EXPECT_FALSE(capture.start(5));
}

TEST_F(AudioCaptureTest, ASavedRecordingReadsBackTheSame) {
    assets.writeTone("in.wav", 0.5);
    ASSERT_TRUE(capture.feedNext(assets.path("in.wav")));
    ASSERT_TRUE(capture.start(1));
    // Stops inside the half second of tone, so the level is read while there is sound.
    runFor(0.3);
    EXPECT_GT(capture.level(), 0.5f);
    // The maximum of 1 second ends the recording here, since 1.5 seconds of quiet after the tone
    // would only be reached at 2.
    runFor(2);
    ASSERT_EQ(capture.state(), CaptureState::Done);
    ASSERT_TRUE(capture.saveWav(assets.path("out.wav")));
    std::vector<int16_t> back;
    std::string error;
    ASSERT_TRUE(stage::readWavMono(assets.path("out.wav"), 16000, back, error)) << error;
    EXPECT_EQ(back, capture.samples());
    // The folder does not exist, and saving has to report that by returning false.
    EXPECT_FALSE(capture.saveWav(assets.path("no/such/dir/out.wav")));
}

// The real device path (the tests run on SDL's dummy driver, which records silence; a machine
// without that driver has no device): it records or refuses at once, and a recording ends on time.
TEST(AudioCaptureDevice, RecordsOrRefusesAtOnce) {
    AudioCapture& capture = *AudioCapture::getInstance();
    capture.init(false);
    const auto started = std::chrono::steady_clock::now();
    if (!capture.start(0.5)) {
        EXPECT_EQ(capture.state(), CaptureState::Failed);
        EXPECT_FALSE(capture.message().empty());
    } else {
        // The five seconds of wall time keep a recording that never ends from hanging the test;
        // the state check after the loop then fails.
        while (capture.state() == CaptureState::Recording &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            capture.update();
        }
        EXPECT_EQ(capture.state(), CaptureState::Done);
        EXPECT_EQ(capture.endReason(), CaptureEnd::MaxLength);
        // Polling every 10 ms may notice the end late, but the length kept must still be the
        // maximum asked for.
        EXPECT_NEAR(capture.seconds(), 0.5, 1e-9);
    }
    capture.shutdown();
}
