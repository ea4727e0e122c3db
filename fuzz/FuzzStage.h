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

#include "automation/BareStage.h"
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
        stage::automation::BareStageOptions options;
        options.session.assetsDir = QUORVEL_FUZZ_ASSETS;
        options.session.width = width;
        options.session.height = height;
        options.drawn = false;
        bare_ = std::make_unique<stage::automation::BareStage>(options);
        undrawn_ = stage::Director::getInstance()->getOpenGLView();
        undrawn_->retain();
        driver.frames(1);
    }
    ~Stage() {
        bare_.reset();
        if (drawn_) drawn_->release();
        undrawn_->release();
    }

    stage::Scene* scene() const { return bare_->scene(); }

    // One frame on a real software renderer: what only drawing reaches (rasterised text, textures).
    void drawOneFrame() {
        if (!drawn_) {
            drawn_ =
                stage::automation::BareStage::inDesignSpace(stage::View::createOffscreen(width_, height_));
            drawn_->retain();
        }
        stage::Director::getInstance()->setOpenGLView(drawn_);
        driver.frames(1);
        stage::Director::getInstance()->setOpenGLView(undrawn_);
    }

    stage::automation::Driver driver;

private:
    int width_, height_;
    std::unique_ptr<stage::automation::BareStage> bare_;
    stage::View* undrawn_ = nullptr;
    stage::View* drawn_ = nullptr;
};

}  // namespace fuzzing
