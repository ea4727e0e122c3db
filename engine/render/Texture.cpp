/*
 * Keeps an RGBA32 copy of an image in memory and derives two drawable forms from it on demand: an
 * SDL texture through handle() and a premultiplied copy through prepared(). The file and
 * solid-colour factories both end in createFromSurface(), which makes the copy and scans its
 * pixels once. That copy lives as long as the object, so either form can be rebuilt from it.
 */
#include "render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "render/Renderer.h"
#include "render/SoftwareBlend.h"

namespace stage {

namespace {
// Whether every pixel of an RGBA32 surface has full alpha, and whether all of them are one colour.
void scanPixels(SDL_Surface* surface, bool& opaque, bool& uniform, Color4B& colour) {
    // An empty surface, or one that cannot be locked, reports neither property and leaves `colour`
    // untouched.
    opaque = uniform = false;
    if (surface->w <= 0 || surface->h <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const uint8_t* first = static_cast<const uint8_t*>(surface->pixels);
    colour = Color4B(first[0], first[1], first[2], first[3]);
    opaque = uniform = true;
    // The scan stops once both answers are false. Alpha counts towards uniformity, so a surface
    // filled with 255, 255, 255, 0 is uniform but not opaque.
    for (int y = 0; (opaque || uniform) && y < surface->h; ++y) {
        const uint8_t* row = first + y * surface->pitch;
        for (int x = 0; x < surface->w && (opaque || uniform); ++x) {
            const uint8_t* p = row + x * 4;
            if (p[3] != 255) opaque = false;
            if (uniform && (p[0] != colour.r || p[1] != colour.g || p[2] != colour.b || p[3] != colour.a))
                uniform = false;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}
}  // namespace

Texture* Texture::createFromFile(const std::string& path) {
    SDL_Surface* image = IMG_Load(path.c_str());
    if (!image) {
        logWarning("render: cannot load image %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture* texture = createFromSurface(image, 1);
    SDL_FreeSurface(image);
    if (texture) texture->path_ = path;
    return texture;
}

Texture* Texture::createSolid(int width, int height, Color4B color) {
    // Sides below 1 are raised to 1, so a request for 0 by 5 gives a 1 by 5 texture.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Renderer::logSdlError("SDL_CreateRGBSurfaceWithFormat");
        return nullptr;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
    Texture* texture = createFromSurface(surface, 1);
    SDL_FreeSurface(surface);
    return texture;
}

Texture* Texture::createFromSurface(SDL_Surface* surface, float pixelsPerPoint) {
    if (!surface) {
        log("render: createFromSurface without a surface");
        return nullptr;
    }
    if (!std::isfinite(pixelsPerPoint) || pixelsPerPoint <= 0) {
        log("render: %g pixels per point is not usable; using 1", pixelsPerPoint);
        pixelsPerPoint = 1;
    }
    // The conversion returns a new surface, so the caller still owns and frees its own. It also
    // fixes the byte order that scanPixels() reads.
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy) {
        Renderer::logSdlError("SDL_ConvertSurfaceFormat");
        return nullptr;
    }
    auto* texture = new Texture();
    texture->surface_ = copy;
    texture->pixelWidth_ = copy->w;
    texture->pixelHeight_ = copy->h;
    // A surface 200 pixels wide at 2 pixels per point measures 100 points.
    texture->size_ = Size(copy->w / pixelsPerPoint, copy->h / pixelsPerPoint);
    scanPixels(copy, texture->opaque_, texture->uniform_, texture->uniformColour_);
    return texture;
}

const blend::Prepared* Texture::prepared(Color4B tint, int width, int height) {
    // Only one result is kept, so the returned pointer lasts until a successful call with another
    // tint or size replaces it, or the texture is destroyed.
    if (prepared_ && prepared_->tint == tint && prepared_->width == width && prepared_->height == height)
        return prepared_.get();
    // Built aside and moved in only on success, so a failure keeps the earlier result.
    auto fresh = std::make_unique<blend::Prepared>();
    if (!blend::prepare(surface_, tint, width, height, *fresh)) return nullptr;
    prepared_ = std::move(fresh);
    return prepared_.get();
}

Texture::~Texture() {
    releaseHandle();
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Texture* Texture::handle() {
    // The attached renderer is not compared here, so releaseHandle() has to run before the
    // renderer changes.
    if (texture_) return texture_;
    Renderer& renderer = *Renderer::getInstance();
    SDL_Renderer* sdl = renderer.sdl();
    if (!sdl || !surface_) return nullptr;
    texture_ = SDL_CreateTextureFromSurface(sdl, surface_);
    if (!texture_) {
        Renderer::logSdlError("SDL_CreateTextureFromSurface");
        return nullptr;
    }
    if (SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND) != 0)
        Renderer::logSdlError("SDL_SetTextureBlendMode");
    // Sprites are scaled freely (a 100-point square stretched into bars); filtering keeps edges smooth.
    if (SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear) != 0)
        Renderer::logSdlError("SDL_SetTextureScaleMode");
    renderer.trackUpload(this);
    return texture_;
}

void Texture::releaseHandle() {
    // Returning early here pairs each forgetUpload() with one trackUpload(), however often this is
    // called.
    if (!texture_) return;
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    Renderer::getInstance()->forgetUpload(this);
}

}  // namespace stage
