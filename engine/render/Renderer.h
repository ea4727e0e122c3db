// Draws textured and flat rectangles in design points onto an SDL_Renderer (a window or a software
// surface). Design points have their origin at the lower left, y up; pixels at the upper left, y down.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Types.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

namespace stage {

class Texture;

class Renderer {
public:
    static Renderer* getInstance();

    // Binds the SDL renderer and the size of its output in pixels; `pointScale` is pixels per point.
    // Textures uploaded to a previous renderer are released first, so detach (or attach another)
    // before destroying an SDL renderer.
    // `target`, when given, is the surface a software renderer draws on: blended images are then
    // drawn into it directly, pixel for pixel as SDL would.
    void attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pointScale,
                SDL_Surface* target = nullptr);
    void detach();
    bool attached() const { return sdl_ != nullptr; }
    SDL_Renderer* sdl() const { return sdl_; }
    float pointScale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    void clear(Color4B color);
    void drawTexture(Texture* texture, const Rect& world, Color4B tint, bool flipX = false,
                     bool flipY = false);
    void fillRect(const Rect& world, Color4B color);
    // Clipping nests: each push intersects with the current clip.
    void pushClip(const Rect& world);
    void popClip();
    void present();
    // Draws what waits for present(): call before drawing straight to SDL, so that it lands above.
    void flush() { flushPending(); }

    // A picture kept between frames (what lies under a full-screen cover): the draws between
    // beginKept() and endKept() make it, and restoreKept() puts it back as a frame's start, pixel
    // for pixel, in one copy. Offscreen it is a copy of the target; in a window a target texture.
    void beginKept();
    void endKept();
    // False when nothing is kept (or it cannot be put back): draw the picture again. In a window
    // it covers the frame's viewport only: clear first for the bars around it.
    bool restoreKept();
    void dropKept();

    // Statistics of the last frame, for benchmarks.
    int drawCalls() const { return drawCalls_; }
    void resetStats() { drawCalls_ = 0; }
    // What reached SDL, call by call, so a benchmark can issue the same calls straight to SDL.
    struct DrawCommand {
        SDL_Texture* texture;  // null: a filled rectangle
        float dst[4];          // x, y, w, h in pixels
        Color4B color;         // tint, or the fill colour
        int flip;              // SDL_RendererFlip bits
        bool opaque;           // drawn without blending
        int clip[4];           // x, y, w, h in pixels; all 0: no clip
    };
    void setRecorder(std::vector<DrawCommand>* commands) { recorder_ = commands; }

    // The current picture as an RGBA surface (caller frees with SDL_FreeSurface), or null.
    SDL_Surface* readPixels() const;
    bool savePng(const std::string& path) const;

    // Textures uploaded to the attached renderer, released when it changes.
    void trackUpload(Texture* texture);
    void forgetUpload(Texture* texture);

    // Logs a failed SDL call with SDL's error text; an immediate repeat of the same line is dropped.
    static void logSdlError(const char* what);

private:
    void record(SDL_Texture* texture, const float dst[4], Color4B color, int flip, bool opaque);
    bool toPixels(const Rect& world, float out[4]) const;
    void applyClip();
    bool blendInMemory(Texture* texture, const float px[4], Color4B tint, const int* clip);
    // Offscreen, a frame's draws wait for present() (or a read-back): what a later opaque fill wholly
    // covers is then not drawn at all, and fills are cut to the parts that stay visible.
    struct Pending {
        Texture* texture;  // retained; null: a fill (or the clear)
        int rect[4];       // x, y, w, h in pixels, within the clip
        float dst[4];      // as toPixels gave it
        Color4B color;     // tint, or the fill colour
        int flip;          // SDL_RendererFlip bits
        bool blend;        // blended (a fill or an image), else a plain copy or fill
        bool clipped;      // clip[] applies
        int clip[4];
    };
    bool deferring() const { return target_ != nullptr; }
    void defer(Texture* texture, const float px[4], Color4B color, int flip, bool blend);
    void flushPending();
    void dropPending();
    void drawPending(const Pending& p, const std::vector<SDL_Rect>& visible);
    void releaseUploads();

    SDL_Surface* keptSurface_ = nullptr;  // offscreen
    SDL_Texture* keptTexture_ = nullptr;  // in a window
    bool keptValid_ = false;
    bool drawingKept_ = false;
    Color4B cleared_{0, 0, 0, 255};  // the last clear's colour

    SDL_Renderer* sdl_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    float scale_ = 1;
    std::vector<Rect> clips_;
    bool clipEmpty_ = false;
    int clipPx_[4] = {0, 0, 0, 0};  // the clip applied, in pixels; all 0: none
    SDL_Surface* target_ = nullptr;
    std::vector<Pending> pending_;
    std::unordered_set<Texture*> uploads_;
    int drawCalls_ = 0;
    std::vector<DrawCommand>* recorder_ = nullptr;
};

}  // namespace stage
