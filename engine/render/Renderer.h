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

namespace stage {

class Texture;

class Renderer {
public:
    static Renderer* getInstance();

    // Binds the SDL renderer and the size of its output in pixels; `pointScale` is pixels per point.
    // Textures uploaded to a previous renderer are released first, so detach (or attach another)
    // before destroying an SDL renderer.
    void attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight, float pointScale);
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
    void releaseUploads();

    SDL_Renderer* sdl_ = nullptr;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    float scale_ = 1;
    std::vector<Rect> clips_;
    bool clipEmpty_ = false;
    std::unordered_set<Texture*> uploads_;
    int drawCalls_ = 0;
    std::vector<DrawCommand>* recorder_ = nullptr;
};

}  // namespace stage
