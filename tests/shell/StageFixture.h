// A headless stage for shell and page tests: a session (virtual clock, silent audio, temporary
// writable dir) over a throw-away assets folder, an offscreen view in the 640 × 960 design space and
// a running scene. Touches and frames go through the director without moving the clock, so tests
// decide exactly how much time passes.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "audio/TestAssets.h"
#include "automation/Driver.h"
#include "base/Clock.h"
#include "input/Touch.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "scene/Node.h"

class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        assets.writeImage("p100.png", 100, 100);
        stage::automation::SessionOptions options;
        options.assetsDir = assets.dir();
        session = std::make_unique<stage::automation::Session>(options);
        // A small surface keeps drawing cheap; the design space stays 640 × 960.
        stage::View* view = stage::View::createOffscreen(160, 240);
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
        director()->setOpenGLView(view);
        scene = stage::Scene::create();
        director()->runWithScene(scene);
        frame();
    }
    void TearDown() override { session.reset(); }

    static stage::Director* director() { return stage::Director::getInstance(); }
    static void frame() { director()->mainLoop(); }
    static void tap(stage::Vec2 at) {
        director()->handleTouch(stage::TouchPhase::Began, at);
        frame();
        director()->handleTouch(stage::TouchPhase::Ended, at);
        frame();
    }
    static void tap(const stage::Node* node) { tap(stage::automation::centreOf(node)); }
    // Moves the virtual clock to `ms` (never back) and runs one frame there.
    static void frameAt(int64_t ms) {
        while (stage::clock::nowMs() < ms)
            stage::clock::advance(static_cast<double>(ms - stage::clock::nowMs()) / 1000.0);
        frame();
    }

    TestAssets assets;
    std::unique_ptr<stage::automation::Session> session;
    stage::Scene* scene = nullptr;
};
