// An offscreen engine for scene tests: a 640 × 960 view at one pixel per point, a temporary assets
// dir holding a plain white "p100.png", and touch helpers.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Clock.h"
#include "platform/FileUtils.h"
#include "scene/Director.h"
#include "scene/Node.h"
#include "scene/TextureCache.h"

// Builds a windowless engine before a test and takes it down after it. The image is written and
// the assets dir set before the scene exists, and the clock turns virtual before the director
// starts running that scene. From then on the fixture moves time only in frame(), which tap() also
// ends with, so a test can count ticks exactly. The director, texture cache and clock are shared
// by the whole process, which is why TearDown resets them.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, the counter the tests
        // within one process.
        dir_ = std::filesystem::temp_directory_path() /
               ("quorvel-scene-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
        SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
        IMG_SavePNG(white, (dir_ / "p100.png").c_str());
        SDL_FreeSurface(white);
        stage::FileUtils::getInstance()->setAssetsDir(dir_.string());
        stage::clock::useVirtual(true);
        stage::View* view = stage::View::createOffscreen(640, 960);
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
        director()->setOpenGLView(view);
        scene_ = stage::Scene::create();
        director()->runWithScene(scene_);
    }
    void TearDown() override {
        director()->reset();
        stage::TextureCache::getInstance()->removeAll();
        std::filesystem::remove_all(dir_);
        stage::clock::useVirtual(false);
    }
    static stage::Director* director() { return stage::Director::getInstance(); }
    // One frame of the headless host: the virtual clock moves one animation interval.
    void frame() {
        // The clock moves first, so the loop finds a full interval elapsed.
        stage::clock::advance(director()->getAnimationInterval());
        director()->mainLoop();
    }
    void tap(float x, float y) {
        director()->handleTouch(stage::TouchPhase::Began, {x, y});
        director()->handleTouch(stage::TouchPhase::Ended, {x, y});
        frame();
    }

    stage::Scene* scene_ = nullptr;
    std::filesystem::path dir_;
    static inline int counter_ = 0;
};
