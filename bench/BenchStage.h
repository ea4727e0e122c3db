// A headless 640 × 960 stage for benchmarks: a session over the build's assets, an offscreen view,
// an empty running scene and a driver, after one frame.
#pragma once
#include <memory>

#include "automation/Driver.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "scene/Node.h"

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
