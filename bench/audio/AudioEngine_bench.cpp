// Starting a listening file on a device (SDL's dummy driver): a span (what the intensive-listening
// panel plays) decodes the file whole, so that position, seek and speed are exact, against the plain
// play of a page, which opens it as a stream.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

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

void BM_PlaySpanDecodesWholeFile(benchmark::State& state) {
    startEach(state,
              [](stage::AudioEngine& audio, const char* file) { audio.playMusicSpan(file, 60, 65, false); });
}
BENCHMARK(BM_PlaySpanDecodesWholeFile)->Unit(benchmark::kMillisecond);

void BM_PlayAsStream(benchmark::State& state) {
    startEach(state,
              [](stage::AudioEngine& audio, const char* file) { audio.playBackgroundMusic(file, false); });
}
BENCHMARK(BM_PlayAsStream)->Unit(benchmark::kMillisecond);

}  // namespace
