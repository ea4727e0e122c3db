// A headless stage for shell and page tests: a session (virtual clock, silent audio, temporary
// writable dir) over a throw-away assets folder, an offscreen view in the 640 × 960 design space and
// a running scene. Touches and frames go through the director without moving the clock, so tests
// decide exactly how much time passes.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "audio/TestAssets.h"
#include "automation/BareStage.h"
#include "automation/Driver.h"
#include "base/Clock.h"
#include "input/Touch.h"
#include "scene/Director.h"
#include "scene/Node.h"

class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        assets.writeImage("p100.png", 100, 100);
        stage::automation::BareStageOptions options;
        options.session.assetsDir = assets.dir();
        // A small surface keeps drawing cheap; the design space stays 640 × 960.
        options.viewWidth = 160;
        options.viewHeight = 240;
        bare = std::make_unique<stage::automation::BareStage>(options);
        scene = bare->scene();
        frame();
    }
    void TearDown() override { bare.reset(); }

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
    std::unique_ptr<stage::automation::BareStage> bare;
    stage::Scene* scene = nullptr;
};
