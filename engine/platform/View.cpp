/*
 * Opens the surface that frames are drawn on and converts between its pixels and layout points.
 * Creation tries a window and falls back to a software surface in memory when headless, or when
 * SDL cannot supply video, a window or a renderer. A view's frame size stays fixed once made: a
 * design size only changes how many points span it, while refreshDrawableSize() fits it into the
 * current drawable. Position conversion relies on the pixel size and viewport offset stored by
 * that step.
 */
#include "platform/View.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"

namespace stage {

namespace {
// Read when create() runs, so later changes leave existing views as they were.
int defaultWidth = 640, defaultHeight = 960;
bool defaultHeadless = false;
std::string defaultTitle;
GLContextAttrs contextAttrs;
}  // namespace

void View::setDefaultFrameSize(int width, int height) {
    defaultWidth = width;
    defaultHeight = height;
}
void View::setDefaultHeadless(bool headless) {
    defaultHeadless = headless;
}
void View::setDefaultWindowTitle(const std::string& title) {
    defaultTitle = title;
}
void View::setGLContextAttrs(const GLContextAttrs& attrs) {
    contextAttrs = attrs;
}
GLContextAttrs View::glContextAttrs() {
    return contextAttrs;
}

View* View::create(const std::string& name) {
    if (defaultHeadless) return createOffscreen(defaultWidth, defaultHeight);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logWarning("view: no video (%s); drawing offscreen", SDL_GetError());
        return createOffscreen(defaultWidth, defaultHeight);
    }
    // The frame stands for a device screen; shrink the window (not the frame) to fit the display.
    int winW = defaultWidth, winH = defaultHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // 40 units of height are held back. A 640x960 frame on 1280x760 usable gives min(1, 2,
        // 720/960) = 0.75, so the window opens at 480x720. The 1 keeps a small frame from being
        // enlarged.
        float fit = std::min({1.0f, float(usable.w) / winW, float(usable.h - 40) / winH});
        // With 40 or fewer usable rows the ratio is zero or negative, and the window keeps the
        // frame's size.
        if (fit > 0 && fit < 1) {
            winW = int(winW * fit);
            winH = int(winH * fit);
        }
    }
    const std::string& title = defaultTitle.empty() ? name : defaultTitle;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, winW,
                                          winH, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!window) {
        logWarning("view: cannot open a window (%s); drawing offscreen", SDL_GetError());
        return createOffscreen(defaultWidth, defaultHeight);
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        logWarning("view: cannot create a renderer (%s)", SDL_GetError());
        // The offscreen view has its own surface, so this window would otherwise stay open with no
        // owner.
        SDL_DestroyWindow(window);
        return createOffscreen(defaultWidth, defaultHeight);
    }
    auto* view = new View();
    view->window_ = window;
    view->renderer_ = renderer;
    view->frame_ = Size(float(defaultWidth), float(defaultHeight));
    // Must follow the assignments above: it reads the window, renderer and frame.
    view->refreshDrawableSize();
    view->autorelease();
    return view;
}

View* View::createOffscreen(int pixelWidth, int pixelHeight) {
    pixelWidth = std::max(1, pixelWidth);
    pixelHeight = std::max(1, pixelHeight);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, pixelWidth, pixelHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // A view is returned even without a renderer; its sizes are still set, so layout and position
    // conversion work.
    if (!renderer) logWarning("view: cannot create an offscreen surface (%s)", SDL_GetError());
    auto* view = new View();
    view->surface_ = surface;
    view->renderer_ = renderer;
    view->frame_ = Size(float(pixelWidth), float(pixelHeight));
    view->pixelW_ = pixelWidth;
    view->pixelH_ = pixelHeight;
    view->autorelease();
    return view;
}

View* View::createNull(int pixelWidth, int pixelHeight) {
    auto* view = new View();
    view->frame_ = Size(float(std::max(1, pixelWidth)), float(std::max(1, pixelHeight)));
    view->pixelW_ = std::max(1, pixelWidth);
    view->pixelH_ = std::max(1, pixelHeight);
    view->autorelease();
    return view;
}

View::~View() {
    // The renderer goes first because it draws into the surface or window released after it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero or negative size is ignored and any earlier design stays in force.
    if (width <= 0 || height <= 0) return;
    design_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
}

// One side comes from the design, the other from the frame's proportions, so the result has the
// frame's shape under either policy. A 320x480 design on a 640x1136 frame gives 320x568 with
// FixedWidth and about 270x480 with FixedHeight.
Size View::getVisibleSize() const {
    if (!hasDesign_ || frame_.width <= 0 || frame_.height <= 0) return frame_;
    if (policy_ == ResolutionPolicy::FixedWidth)
        return Size(design_.width, frame_.height * design_.width / frame_.width);
    return Size(frame_.width * design_.height / frame_.height, design_.height);
}

float View::pointScale() const {
    Size visible = getVisibleSize();
    return visible.width > 0 ? float(pixelW_) / visible.width : 1.0f;
}

Vec2 View::pixelToPoint(float px, float py) const {
    Size visible = getVisibleSize();
    float w = float(pixelW_), h = float(pixelH_);
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        w = float(ww);
        h = float(wh);
    }
    if (w <= 0 || h <= 0 || pixelW_ <= 0 || pixelH_ <= 0) return Vec2(0, 0);
    if (window_) {
        // Window points to drawable pixels (they differ on a high-density display), then into the frame.
        int dw = 0, dh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) == 0 && dw > 0 && dh > 0) {
            px = px * float(dw) / w - float(viewportX_);
            py = py * float(dh) / h - float(viewportY_);
        }
        // With the viewport offset taken off, positions are relative to the frame, so its pixel
        // size replaces the window's.
        w = float(pixelW_);
        h = float(pixelH_);
    }
    // Points count up from the bottom, hence the flip. With a 480x720 window, a 960x1440 drawable
    // and 320x480 visible, (240, 180) becomes pixel (480, 360), then point (160, 360). Positions
    // over the bars are not clamped.
    return Vec2(px * visible.width / w, (h - py) * visible.height / h);
}

void View::refreshDrawableSize() {
    if (!renderer_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    // The whole output is the final answer for an offscreen view, which returns before the fitting
    // below.
    pixelW_ = w;
    pixelH_ = h;
    viewportX_ = viewportY_ = 0;
    Size visible = getVisibleSize();
    if (!window_ || visible.width <= 0 || visible.height <= 0) return;
    // The smaller ratio makes both sides fit: 320x480 visible in a 1000x960 drawable gives
    // min(3.125, 2) = 2, so the frame takes 640x960 pixels at (180, 0).
    float scale = std::min(float(w) / visible.width, float(h) / visible.height);
    pixelW_ = std::max(1, int(std::lround(visible.width * scale)));
    pixelH_ = std::max(1, int(std::lround(visible.height * scale)));
    viewportX_ = (w - pixelW_) / 2;
    viewportY_ = (h - pixelH_) / 2;
    SDL_Rect viewport{viewportX_, viewportY_, pixelW_, pixelH_};
    if (SDL_RenderSetViewport(renderer_, &viewport) != 0)
        logWarning("view: cannot set the viewport (%s)", SDL_GetError());
    log("view: the frame is drawn at %dx%d from (%d, %d) in a %dx%d drawable", pixelW_, pixelH_, viewportX_,
        viewportY_, w, h);
}

}  // namespace stage
