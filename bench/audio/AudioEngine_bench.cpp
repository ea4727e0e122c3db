// Starting a listening file on a device (SDL's dummy driver): the first tap on a sentence in the
// intensive-listening panel (the file from a minute in, read exactly from the decoder's stream)
// against the plain play of a page, which opens it as SDL_mixer's stream.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/Log.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"

namespace {

// Two Section C passages, the longest files, taken in turn so that no start finds its file loaded.
const char* const kFiles[] = {"201406C.mp3", "201312C.mp3"};

bool openDevice() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    stage::logsink::setQuiet(true);
    stage::FileUtils::getInstance()->setAssetsDir(QUORVEL_ASSETS_DIR);
    stage::AudioEngine::getInstance()->init(false);
    return stage::AudioEngine::getInstance()->hasDevice();
}

// Starts each file in turn with `start`, stopping it again at once.
template <class Start>
void startEach(benchmark::State& state, Start start) {
    if (!openDevice()) {
        state.SkipWithError("no audio device, not even SDL's dummy one");
        return;
    }
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    size_t n = 0;
    for (auto _ : state) {
        start(*audio, kFiles[n++ % 2]);
        audio->stopBackgroundMusic();
    }
    state.counters["seconds_of_audio"] = audio->musicDuration();
    audio->shutdown();
}

void BM_FirstSentenceTap(benchmark::State& state) {
    startEach(state, [](stage::AudioEngine& audio, const char* file) {
        audio.playMusicSpan(file, 0, 0, false, 60);
    });
}
BENCHMARK(BM_FirstSentenceTap)->Unit(benchmark::kMillisecond);

// The same tap at 1.25×: the same stream, through the stretcher.
void BM_FirstSentenceTapFaster(benchmark::State& state) {
    startEach(state, [](stage::AudioEngine& audio, const char* file) {
        audio.setMusicSpeed(1.25f);
        audio.playMusicSpan(file, 0, 0, false, 60);
    });
}
BENCHMARK(BM_FirstSentenceTapFaster)->Unit(benchmark::kMillisecond);

void BM_PlayAsStream(benchmark::State& state) {
    startEach(state,
              [](stage::AudioEngine& audio, const char* file) { audio.playBackgroundMusic(file, false); });
}
BENCHMARK(BM_PlayAsStream)->Unit(benchmark::kMillisecond);

// Until the sound starts: from the call to the moment the device has taken the first samples (the
// position moves), on the dummy driver's 46 ms period, for both ways of starting alike.
template <class Start>
void untilHeard(benchmark::State& state, Start start) {
    startEach(state, [&](stage::AudioEngine& audio, const char* file) {
        start(audio, file);
        double from = audio.musicPosition();
        for (int i = 0; i < 4000 && audio.musicPosition() <= from; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
}

void BM_FirstSentenceTapUntilHeard(benchmark::State& state) {
    untilHeard(state, [](stage::AudioEngine& audio, const char* file) {
        audio.playMusicSpan(file, 0, 0, false, 60);
    });
}
BENCHMARK(BM_FirstSentenceTapUntilHeard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

void BM_PlayAsStreamUntilHeard(benchmark::State& state) {
    untilHeard(state,
               [](stage::AudioEngine& audio, const char* file) { audio.playBackgroundMusic(file, false); });
}
BENCHMARK(BM_PlayAsStreamUntilHeard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

// The first sound after the device was closed for quiet: it opens the device again first.
void BM_PlayAfterReleaseUntilHeard(benchmark::State& state) {
    untilHeard(state, [&](stage::AudioEngine& audio, const char* file) {
        state.PauseTiming();
        for (int i = 0; i < 300 && audio.deviceOpen(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            audio.update();
        }
        if (audio.deviceOpen()) state.SkipWithError("the quiet device stayed open");
        state.ResumeTiming();
        audio.playBackgroundMusic(file, false);
    });
}
BENCHMARK(BM_PlayAfterReleaseUntilHeard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
