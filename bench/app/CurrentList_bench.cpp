// Today's exam format at 10 and at 1,000 papers (the grown bank with as many current-format
// papers): the 新题型 list opened (the screen and its first frame) and the switch from the 历年真题
// side to it; a mock exam opened (its sheet of 25 questions and its player); its result marked,
// stored and shown; 模考记录 opened over 100 stored results.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "automation/Driver.h"
#include "bank/CurrentPaper.h"
#include "bank/GrownBank.h"
#include "bank/MockExam.h"
#include "main/AppDelegate.h"
#include "practice/CurrentList.h"
#include "practice/ListSwitch.h"
#include "practice/ListVek.h"
#include "practice/MockExamScreen.h"
#include "scene/Director.h"

namespace {

const std::string& assetsFor(int papers) {
    static const std::string shipped = QUORVEL_ASSETS_DIR;
    static const std::string grown = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-current-1000").string();
        std::string error = bankdb::grow(QUORVEL_ASSETS_DIR, dir, 1000);
        if (error.empty()) error = bankdb::growCurrent(dir + "/english.sqlite", 1000);
        if (!error.empty()) fprintf(stderr, "bench: cannot grow the bank: %s\n", error.c_str());
        return dir;
    }();
    return papers > 10 ? grown : shipped;
}

struct App {
    explicit App(int papers) {
        quorvel_native_start();
        stage::automation::SessionOptions options;
        options.assetsDir = assetsFor(papers);
        session = std::make_unique<stage::automation::Session>(options);
        session->launch();
    }
    void show(stage::Scene* scene) {
        stage::Director::getInstance()->replaceScene(scene);
        driver.frames(1);
    }
    std::unique_ptr<stage::automation::Session> session;
    stage::automation::Driver driver;
};

void BM_CurrentListOpen(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    for (auto _ : state) app.show(CurrentList::createScene());
    state.counters["papers"] = double(CurrentPaper::catalogue().size());
}
BENCHMARK(BM_CurrentListOpen)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// A tap on 新题型 in the 历年真题 list's bar, to the new list's first frame.
void BM_ListSwitch(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        app.show(ListVek::createScene());
        state.ResumeTiming();
        app.driver.tap(stage::Vec2(430, 910));
        app.driver.frames(1);
    }
}
BENCHMARK(BM_ListSwitch)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MockExamOpen(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    const int last = static_cast<int>(CurrentPaper::catalogue().size());
    for (auto _ : state) app.show(MockExamScreen::createScene(last));
}
BENCHMARK(BM_MockExamOpen)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// Marking, storing (one transaction with the book's rows) and showing one result.
void BM_MockHandIn(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    const int last = static_cast<int>(CurrentPaper::catalogue().size());
    const auto paper = CurrentPaper::load(last);
    const auto directions = CurrentPaper::directions();
    const std::vector<int> answers(25, 2);
    for (auto _ : state) {
        MockResult result = MockResult::mark(*paper, directions, answers);
        MockRecords::save(result, *paper);
        app.show(MockResultScreen::createScene(result));
    }
}
BENCHMARK(BM_MockHandIn)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MockRecordsOpen(benchmark::State& state) {
    App app(10);
    const auto paper = CurrentPaper::load(1);
    const auto directions = CurrentPaper::directions();
    for (int i = 0; i < state.range(0); ++i) {
        MockResult result = MockResult::mark(*paper, directions, std::vector<int>(25, 1 + i % 4));
        MockRecords::save(result, *paper);
    }
    for (auto _ : state) app.show(MockRecordsScreen::createScene());
    state.counters["records"] = double(MockRecords::list().size());
}
BENCHMARK(BM_MockRecordsOpen)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
