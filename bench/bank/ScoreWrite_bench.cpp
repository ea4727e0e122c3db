// What storing the student's answers costs on the main thread: one Section B marking event (three
// questions) in one transaction, beside the same increments written key by key (a transaction
// each), and a clear of the six counters. Every commit is synced to disk (full sync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bank/ScoreCounters.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {

class Store {
public:
    Store() {
        stage::logsink::setQuiet(true);
        dir_ = std::filesystem::temp_directory_path() / ("quorvel-score-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        stage::SettingsStore::getInstance()->setPath((dir_ / "user.sqlite").string());
    }
    ~Store() {
        stage::SettingsStore::getInstance()->setPath("");
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_;
};

void BM_MarkingEventInOneTransaction(benchmark::State& state) {
    Store store;
    for (auto _ : state) ScoreCounters::addAnswers(ScoreCounters::Section::B, {true, false, true});
}
BENCHMARK(BM_MarkingEventInOneTransaction)->Unit(benchmark::kMillisecond);

// The reference: the same counts, a read and a write per key and per question, each its own commit.
void BM_MarkingEventKeyByKey(benchmark::State& state) {
    Store store;
    stage::SettingsStore& settings = *stage::SettingsStore::getInstance();
    for (auto _ : state) {
        for (bool right : {true, false, true}) {
            settings.setIntegerForKey("DO_B", settings.getIntegerForKey("DO_B", 0) + 1);
            if (right) settings.setIntegerForKey("RIGHT_B", settings.getIntegerForKey("RIGHT_B", 0) + 1);
        }
    }
}
BENCHMARK(BM_MarkingEventKeyByKey)->Unit(benchmark::kMillisecond);

void BM_ClearAll(benchmark::State& state) {
    Store store;
    for (auto _ : state) ScoreCounters::clearAll();
}
BENCHMARK(BM_ClearAll)->Unit(benchmark::kMillisecond);

}  // namespace
