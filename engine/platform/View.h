// The surface the engine draws on: a desktop window or an offscreen software surface, with the
// design resolution and its fit policy.
#pragma once
#include <string>

#include "base/Ref.h"
#include "base/Types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace stage {

enum class ResolutionPolicy {
    FixedWidth,   // the whole design width is shown; the visible height follows the screen
    FixedHeight,  // the whole design height is shown; the visible width follows the screen
};

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View : public Ref {
public:
    // A window of the default frame size (or the size set by setDefaultFrameSize).
    static View* create(const std::string& name);
    // An offscreen surface of this many pixels (headless runs, tests).
    static View* createOffscreen(int pixelWidth, int pixelHeight);
    // A view of that frame size with no renderer: frames run, touches land, nothing is drawn (nor
    // text rasterised). For checking logic at the speed of the logic.
    static View* createNull(int pixelWidth, int pixelHeight);
    // What create() opens when a host has not made a view: window size, or offscreen when headless.
    static void setDefaultFrameSize(int width, int height);
    static void setDefaultHeadless(bool headless);
    // The title of the windows create() opens; empty: the view's name.
    static void setDefaultWindowTitle(const std::string& title);
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();
    ~View() override;

    // The frame size in design-independent pixels (before a design resolution: the visible size).
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return Vec2(0, 0); }
    // Pixels of the drawing surface per design point.
    float pointScale() const;
    // Converts a position in window pixels (origin top-left) to design points.
    Vec2 pixelToPoint(float px, float py) const;

    bool isOffscreen() const { return window_ == nullptr; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    // The offscreen surface drawn on; null for a window.
    SDL_Surface* surface() const { return surface_; }
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    // Window hosts: recompute after the drawable size changed. The frame is scaled uniformly into
    // the largest rectangle of its shape that the window holds, centred, with bars beside it; the
    // visible size and the layouts built from it stay as they were.
    void refreshDrawableSize();
    // Where the frame lies in the drawable, in pixels (headless: the whole surface).
    int viewportX() const { return viewportX_; }
    int viewportY() const { return viewportY_; }

private:
    View() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    Size frame_;
    Size design_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::FixedWidth;
    int pixelW_ = 0, pixelH_ = 0;
    int viewportX_ = 0, viewportY_ = 0;
};

}  // namespace stage
