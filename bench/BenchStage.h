// A headless 640 × 960 stage for benchmarks: a session over the build's assets, an offscreen view,
// an empty running scene and a driver, after one frame.
#pragma once
#include <benchmark/benchmark.h>

#include "automation/BareStage.h"
#include "automation/Driver.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "ui/ListView.h"

struct BenchStage {
    BenchStage() : bare(options()), scene(bare.scene()) { driver.frames(1); }

    static stage::automation::BareStageOptions options() {
        stage::automation::BareStageOptions options;
        options.session.assetsDir = QUORVEL_ASSETS_DIR;
        return options;
    }

    stage::automation::BareStage bare;
    stage::automation::Driver driver;
    stage::Scene* scene = nullptr;
};

// Each iteration one frame while a finger held on `list` moves 12 points, up and down within the
// content's range, from the middle of a long content.
inline void dragEveryFrame(benchmark::State& state, stage::automation::Driver& driver,
                           stage::ui::ListView* list) {
    list->setInnerContainerPosition(stage::Vec2(0, -1200));
    stage::Vec2 at(320, 500);
    driver.press(at);
    float step = 12;
    for (auto _ : state) {
        if (at.y > 700 || at.y < 300) step = -step;
        at.y += step;
        driver.move(at);
        driver.frames(1);
    }
    driver.release(at);
    if (!list->isScrolling()) state.SkipWithError("the drag did not scroll the list");
}
