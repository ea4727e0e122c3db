// The paper list at 10, 1,000 and 10,000 papers (banks grown at bench time from the shipped one):
// opening it (building the screen and its first frame), one frame standing, one frame while a finger
// drags it, and the heap the open list holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchStage.h"
#include "automation/Driver.h"
#include "bank/GrownBank.h"
#include "main/AppDelegate.h"
#include "practice/ListVek.h"
#include "scene/Director.h"
#include "ui/ListView.h"

namespace {

// The shipped bank, or one grown to `papers` at bench time (once per size and process).
std::string assetsFor(int papers) {
    static std::map<int, std::string> grown;
    if (papers <= 10) return QUORVEL_ASSETS_DIR;
    auto found = grown.find(papers);
    if (found != grown.end()) return found->second;
    std::string dir =
        (std::filesystem::temp_directory_path() / ("quorvel-bench-" + std::to_string(papers))).string();
    std::string error = bankdb::grow(QUORVEL_ASSETS_DIR, dir, papers);
    if (!error.empty()) fprintf(stderr, "bench: cannot grow the bank: %s\n", error.c_str());
    return grown[papers] = dir;
}

struct App {
    explicit App(int papers) {
        quorvel_native_start();
        stage::automation::SessionOptions options;
        options.assetsDir = assetsFor(papers);
        session = std::make_unique<stage::automation::Session>(options);
        session->launch();
    }
    // The list on stage, as the main page's first entry opens it.
    stage::ui::ListView* openList() {
        stage::Director::getInstance()->replaceScene(ListVek::createScene());
        driver.frames(1);
        stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
        auto* list = scene && !scene->getChildren().empty() ? dynamic_cast<ListVek*>(scene->getChildren()[0])
                                                            : nullptr;
        return list ? list->getListView() : nullptr;
    }
    std::unique_ptr<stage::automation::Session> session;
    stage::automation::Driver driver;
};

size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_PaperListOpen(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    // The bank's first query makes the working copy; that is the first use's cost, not the list's.
    app.openList();
    size_t items = 0;
    for (auto _ : state) {
        stage::ui::ListView* list = app.openList();
        if (!list) {
            state.SkipWithError("the list did not open");
            return;
        }
        items = size_t(list->getItemCount());
    }
    // What the open list holds over the main page.
    stage::Director::getInstance()->replaceScene(stage::Scene::create());
    app.driver.frames(2);
    size_t before = heapInUse();
    app.openList();
    state.counters["list_heap_MiB"] = double(heapInUse() - before) / (1024 * 1024);
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PaperListOpen)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaperListFrame(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    app.openList();
    for (auto _ : state) {
        stage::Director::getInstance()->setNeedsDraw();
        app.driver.frames(1);
    }
}
BENCHMARK(BM_PaperListFrame)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PaperListScrolling(benchmark::State& state) {
    App app(static_cast<int>(state.range(0)));
    dragEveryFrame(state, app.driver, app.openList());
}
BENCHMARK(BM_PaperListScrolling)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
