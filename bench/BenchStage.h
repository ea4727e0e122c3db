// A headless 640 × 960 stage for benchmarks: a session over the build's assets, an offscreen view,
// an empty running scene and a driver, after one frame.
#pragma once
#include <benchmark/benchmark.h>

#include <memory>

#include "automation/Driver.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "ui/ListView.h"

struct BenchStage {
    BenchStage() {
        stage::automation::SessionOptions options;
        options.assetsDir = QUORVEL_ASSETS_DIR;
        session = std::make_unique<stage::automation::Session>(options);
        stage::View* view = stage::View::createOffscreen(640, 960);
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
        stage::Director::getInstance()->setOpenGLView(view);
        scene = stage::Scene::create();
        stage::Director::getInstance()->runWithScene(scene);
        driver.frames(1);
    }
    std::unique_ptr<stage::automation::Session> session;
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
