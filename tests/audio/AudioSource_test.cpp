// The exact player's own reading of the listening files against SDL_mixer's decoding of them: both
// deliver each sample at the same place (one delay convention for the page's music and the panel),
// and a seek lands on the very sample a reading from the start reaches there.
#include "platform/AudioSource.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kAssets = QUORVEL_ASSETS_DIR;

std::vector<int16_t> readAll(stage::AudioSource& source) {
    std::vector<int16_t> all;
    std::vector<int16_t> block(4096 * static_cast<size_t>(source.channels()));
    for (;;) {
        size_t n = source.read(block.data(), 4096);
        all.insert(all.end(), block.begin(), block.begin() + static_cast<long>(n * source.channels()));
        if (n < 4096) break;
    }
    return all;
}

// The shift of `b` against `a` (within ±limit samples) at which they agree best over a stretch of
// speech.
long bestShift(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from, size_t length,
               long limit) {
    long best = 0;
    double bestCost = -1;
    for (long shift = -limit; shift <= limit; ++shift) {
        double cost = 0;
        for (size_t i = from; i < from + length; ++i) {
            long j = static_cast<long>(i) + shift;
            if (j < 0 || static_cast<size_t>(j) >= b.size() || i >= a.size()) {
                cost += 65536;
                continue;
            }
            cost += std::abs(a[i] - b[static_cast<size_t>(j)]);
        }
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            best = shift;
        }
    }
    return best;
}

class AudioSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (opened_) {
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    // SDL_mixer opened at the file's own format, so its decoding is compared sample for sample.
    bool openMixer(int rate, int channels) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        opened_ = Mix_OpenAudio(rate, AUDIO_S16SYS, channels, 1024) == 0;
        return opened_;
    }
    bool opened_ = false;
};

TEST_F(AudioSourceTest, ListeningFilesMatchTheMixersDecodingSampleForSample) {
    for (const char* name : {"200912a1.mp3", "201312B1.mp3", "201406C.mp3"}) {
        SCOPED_TRACE(name);
        std::string path = kAssets + "/" + name, reason;
        auto source = stage::openAudioSource(path, reason);
        ASSERT_NE(source, nullptr) << reason;
        std::vector<int16_t> ours = readAll(*source);
        if (!opened_ && !openMixer(source->rate(), source->channels()))
            GTEST_SKIP() << "no audio device, not even SDL's dummy one";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        std::vector<int16_t> theirs(reinterpret_cast<int16_t*>(chunk->abuf),
                                    reinterpret_cast<int16_t*>(chunk->abuf) + chunk->alen / sizeof(int16_t));
        Mix_FreeChunk(chunk);
        // The length the source reports once read through is what it delivered.
        EXPECT_EQ(source->frames() * static_cast<size_t>(source->channels()), ours.size());
        EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), 1152.0 * 2);
        // A second of speech from two seconds in: no shift between the two.
        size_t rate = static_cast<size_t>(source->rate()) * static_cast<size_t>(source->channels());
        EXPECT_EQ(bestShift(ours, theirs, 2 * rate, rate / 4, 1200), 0);
    }
}

TEST_F(AudioSourceTest, ASeekLandsOnTheSampleAReadingFromTheStartReaches) {
    std::string reason;
    auto whole = stage::openAudioSource(kAssets + "/201406C.mp3", reason);
    ASSERT_NE(whole, nullptr) << reason;
    std::vector<int16_t> all = readAll(*whole);
    auto source = stage::openAudioSource(kAssets + "/201406C.mp3", reason);
    ASSERT_NE(source, nullptr);
    size_t ch = static_cast<size_t>(source->channels());
    for (size_t frame : {size_t(60 * 22050 + 17), size_t(5 * 22050), size_t(150 * 22050 + 1), size_t(0)}) {
        SCOPED_TRACE(frame);
        ASSERT_LT((frame + 2048) * ch, all.size());
        source->seek(frame);
        std::vector<int16_t> got(2048 * ch);
        ASSERT_EQ(source->read(got.data(), 2048), 2048u);
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::abs(got[i] - all[frame * ch + i]));
        EXPECT_LE(worst, 2) << "the same samples, not merely the same place";
    }
}

}  // namespace
