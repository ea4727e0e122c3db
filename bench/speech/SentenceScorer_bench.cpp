// Scoring one read-back sentence: the recogniser's time over the recording's length (the `ratio`
// counter; under 0.5 is the goal), for the shortest, the middle and the longest of the 30 synthesised
// readings, and all 30 in turn. The model is loaded before timing starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AudioCapture.h"
#include "speech/SentenceScorer.h"

namespace {

// One sentence with its mono samples, held at the capture rate, so the sample count alone gives
// the length.
struct Reading {
    std::string sentence;
    std::vector<int16_t> samples;
    double seconds() const { return double(samples.size()) / stage::AudioCapture::kSampleRate; }
};

// Reads the list once and keeps it sorted by length, which lets the benchmarks pick shortest,
// middle and longest by index. The second column is read only to step over it. The first must be a
// number, as std::stoi throws otherwise. A missing list gives an empty result, and a recording
// that cannot be read is left out.
const std::vector<Reading>& readings() {
    static std::vector<Reading> all = [] {
        std::vector<Reading> out;
        std::ifstream in(std::string(QUORVEL_RECORDINGS_DIR) + "/sentences.tsv");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string index, left;
            Reading r;
            std::getline(fields, index, '\t');
            std::getline(fields, left, '\t');
            std::getline(fields, r.sentence, '\t');
            char name[32];
            // Index 7 becomes /whole07.wav.
            std::snprintf(name, sizeof name, "/whole%02d.wav", std::stoi(index));
            std::string error;
            if (stage::readWavMono(std::string(QUORVEL_RECORDINGS_DIR) + name,
                                   stage::AudioCapture::kSampleRate, r.samples, error))
                out.push_back(std::move(r));
        }
        std::sort(out.begin(), out.end(),
                  [](const Reading& a, const Reading& b) { return a.seconds() < b.seconds(); });
        return out;
    }();
    return all;
}

// One scorer shared by all the benchmarks, so they reuse what it has loaded.
stage::speech::SentenceScorer& scorer() {
    static stage::speech::SentenceScorer s(std::string(QUORVEL_ASSETS_DIR) + "/speech/en-us",
                                           std::string(QUORVEL_ASSETS_DIR) + "/speech/bank.dict", "/tmp");
    return s;
}

// Scores the half-open range [from, to) in each iteration. `to` is clamped to the list, but `from`
// must be a valid index once the list is known not to be empty.
void scoreReadings(benchmark::State& state, size_t from, size_t to) {
    const std::vector<Reading>& all = readings();
    if (all.empty()) {
        state.SkipWithError("no recordings: build the tests' speech_fixtures first");
        return;
    }
    to = std::min(to, all.size());
    double length = 0;
    for (size_t i = from; i < to; ++i) length += all[i].seconds();
    scorer().score(all[from].sentence, all[from].samples);  // loads the model
    for (auto _ : state)
        for (size_t i = from; i < to; ++i)
            benchmark::DoNotOptimize(scorer().score(all[i].sentence, all[i].samples));
    // `length` is the audio of a single pass; the counter below multiplies it by the iterations
    // and inverts the rate. Ten passes over 4 s of audio in 10 s of measured time give 10 / 40 =
    // 0.25.
    state.counters["recording_s"] = length;
    // Seconds of scoring per second of recording.
    state.counters["ratio"] = benchmark::Counter(
        length, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScoreShortest(benchmark::State& state) {
    scoreReadings(state, 0, 1);
}
// With 30 readings this is index 15 alone.
void BM_ScoreMiddle(benchmark::State& state) {
    scoreReadings(state, readings().size() / 2, readings().size() / 2 + 1);
}
// The empty check keeps size() - 1 from wrapping round to a huge index.
void BM_ScoreLongest(benchmark::State& state) {
    scoreReadings(state, readings().empty() ? 0 : readings().size() - 1, readings().size());
}
void BM_ScoreAll30(benchmark::State& state) {
    scoreReadings(state, 0, readings().size());
}

}  // namespace

BENCHMARK(BM_ScoreShortest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScoreLongest)->Unit(benchmark::kMillisecond);
// A pass goes through the whole list, so the count is fixed at three instead of being left to the
// library.
BENCHMARK(BM_ScoreAll30)->Unit(benchmark::kMillisecond)->Iterations(3);
