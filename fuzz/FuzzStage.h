// What the fuzz targets share: a quiet headless session whose scene is driven through the real
// touch path on a view without a renderer, with a drawing view to swap in for a frame now and then.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "automation/Driver.h"
#include "platform/View.h"
#include "scene/Director.h"
#include "scene/Node.h"

#ifndef QUORVEL_FUZZ_ASSETS
#define QUORVEL_FUZZ_ASSETS "assets"
#endif

namespace fuzzing {

[[noreturn]] inline void fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

inline std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The replay driver sets this: every input then also gets a drawn frame.
extern bool drawEveryInput;

// Deletes `*stage` at exit, before the engine's singletons it tears down are destroyed: exit
// handlers run in reverse order of registration, and by the end of the first input every singleton
// an input uses exists. Called at the end of every input; registers once.
template <class T>
void tearDownAtExit(T*& stage) {
    static T** registered = nullptr;
    if (registered) return;
    registered = &stage;
    std::atexit([] {
        delete *registered;
        *registered = nullptr;
    });
}

// Made once per process and kept: building the engine up per input would be all a run measures.
class Stage {
public:
    // `width` × `height` pixels: 640 × 960 lays text out at the design's own density.
    Stage(int width, int height) : width_(width), height_(height) {
        stage::automation::SessionOptions options;
        options.assetsDir = QUORVEL_FUZZ_ASSETS;
        options.width = width;
        options.height = height;
        session_ = std::make_unique<stage::automation::Session>(options);
        undrawn_ = makeView(stage::View::createNull(width, height));
        stage::Director::getInstance()->setOpenGLView(undrawn_);
        scene_ = stage::Scene::create();
        stage::Director::getInstance()->runWithScene(scene_);
        driver.frames(1);
    }
    ~Stage() {
        session_.reset();
        if (drawn_) drawn_->release();
        undrawn_->release();
    }

    stage::Scene* scene() const { return scene_; }

    // One frame on a real software renderer: what only drawing reaches (rasterised text, textures).
    void drawOneFrame() {
        if (!drawn_) drawn_ = makeView(stage::View::createOffscreen(width_, height_));
        stage::Director::getInstance()->setOpenGLView(drawn_);
        driver.frames(1);
        stage::Director::getInstance()->setOpenGLView(undrawn_);
    }

    stage::automation::Driver driver;

private:
    static stage::View* makeView(stage::View* view) {
        view->setDesignResolutionSize(640, 960, stage::ResolutionPolicy::FixedWidth);
        view->retain();
        return view;
    }

    int width_, height_;
    std::unique_ptr<stage::automation::Session> session_;
    stage::View* undrawn_ = nullptr;
    stage::View* drawn_ = nullptr;
    stage::Scene* scene_ = nullptr;
};

}  // namespace fuzzing
