// One frame the intensive-listening panel owes while it plays (its bar moved a pixel): drawn whole,
// as before the page under its cover was kept, and drawn over the kept page and dim. The panel is reached
// as scripts/panels.txt reaches it (the wrong-answer book's item, its row tapped to play).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "automation/Driver.h"
#include "automation/ScriptRunner.h"
#include "main/AppDelegate.h"
#include "pages/IntensivePanel.h"
#include "scene/Director.h"
#include "shell/Tags.h"

namespace {

// The tour of panels up to the panel playing, without its shots.
std::string scriptToThePanel() {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/scripts/panels.txt");
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("shot ", 0) == 0 || line.rfind("dump ", 0) == 0) continue;
        out += line + "\n";
        if (line == "tap 320 588") break;  // the first sentence, played
    }
    return out + "wait 1\n";
}

void BM_PanelFramePlaying(benchmark::State& state) {
    const bool kept = state.range(0) == 1;
    quorvel_native_start();
    stage::automation::SessionOptions options;
    options.assetsDir = QUORVEL_ASSETS_DIR;
    stage::automation::Session session(options);
    session.launch();
    stage::automation::Driver driver;
    stage::automation::ScriptRunner runner(driver);
    IntensivePanel* panel = nullptr;
    if (runner.runSource(scriptToThePanel(), "panels") != 0 || !(panel = IntensivePanel::current())) {
        state.SkipWithError("the panel did not open");
        return;
    }
    stage::Director* director = stage::Director::getInstance();
    stage::Node* cover =
        panel->getParent() ? panel->getParent()->getChildByTag(tagOf(Tag::StudyCover)) : nullptr;
    if (!cover) {
        state.SkipWithError("the panel has no cover");
        return;
    }
    cover->setCoversScreen(kept);
    driver.frames(2);
    for (auto _ : state) {
        panel->changed();
        driver.frames(1);
    }
    state.counters["draw_calls"] = director->lastDrawCalls();
    state.SetLabel(kept ? "over the kept page" : "drawn whole");
}

}  // namespace

BENCHMARK(BM_PanelFramePlaying)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
