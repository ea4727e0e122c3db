/*
 * Blends images in memory in two steps: prepare() turns straight-alpha pixels into a tinted copy
 * whose colour bytes are already scaled by alpha, and draw() composites that copy over a target. A
 * Prepared belongs in draw() only after prepare() returned true for it. fill() stands apart and
 * overwrites pixels without blending. Neither draw() nor fill() clips.
 */
#include "render/SoftwareBlend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace stage::blend {

bool prepare(SDL_Surface* source, Color4B tint, int width, int height, Prepared& out) {
    // No write to `out` comes before a return of false, so a failed call leaves it unchanged.
    if (!source || source->format->format != SDL_PIXELFORMAT_RGBA32 || width <= 0 || height <= 0)
        return false;
    SDL_Surface* image = source;
    if (width != source->w || height != source->h) {
        image = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!image) return false;
        if (SDL_SoftStretchLinear(source, nullptr, image, nullptr) != 0) {
            SDL_FreeSurface(image);
            return false;
        }
    }
    out.width = image->w;
    out.height = image->h;
    out.tint = tint;
    out.pixels.resize(size_t(image->w) * size_t(image->h));
    const unsigned mod[4] = {tint.r, tint.g, tint.b, tint.a};
    bool locked = SDL_MUSTLOCK(image) && SDL_LockSurface(image) == 0;
    for (int y = 0; y < image->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + size_t(y) * image->pitch;
        for (int x = 0; x < image->w; ++x) {
            const uint8_t* p = row + x * 4;
            // SDL's order: modulate colour and alpha, then premultiply by the modulated alpha.
            unsigned a = p[3] * mod[3] / 255;
            uint8_t q[4];
            for (int c = 0; c < 3; ++c) {
                unsigned v = p[c] * mod[c] / 255;
                // With red 200, alpha 255 and a tint of red 255, alpha 128, a is 128 and the
                // stored red is 200 * 128 / 255 = 100. No colour byte ends up above its alpha,
                // which draw() relies on.
                q[c] = uint8_t(a < 255 ? v * a / 255 : v);
            }
            q[3] = uint8_t(a);
            std::memcpy(&out.pixels[size_t(y) * image->w + x], q, 4);
        }
    }
    if (locked) SDL_UnlockSurface(image);
    if (image != source) SDL_FreeSurface(image);
    return true;
}

void draw(const Prepared& image, SDL_Surface* target, int x, int y) {
    bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (int row = 0; row < image.height; ++row) {
        uint8_t* d = static_cast<uint8_t*>(target->pixels) + size_t(y + row) * target->pitch + size_t(x) * 4;
        const uint32_t* s = &image.pixels[size_t(row) * image.width];
        for (int col = 0; col < image.width; ++col, d += 4) {
            uint8_t q[4];
            std::memcpy(q, &s[col], 4);
            unsigned a = q[3];
            if (a == 0) continue;  // leaves the target as it is, as the blend would
            if (a == 255) {
                std::memcpy(d, q, 4);
                continue;
            }
            unsigned k = 255 - a;
            // Since q[c] is at most a, the sum stays within 255 and cannot wrap: q 100, a 128 and
            // d 50 give 100 + 127 * 50 / 255 = 124.
            for (int c = 0; c < 4; ++c) d[c] = uint8_t(q[c] + k * d[c] / 255);
        }
    }
    if (locked) SDL_UnlockSurface(target);
}

void fill(SDL_Surface* target, int x, int y, int width, int height, uint32_t pixel) {
    bool locked = SDL_MUSTLOCK(target) && SDL_LockSurface(target) == 0;
    for (int row = 0; row < height; ++row) {
        // Pitch counts bytes, so it is added before the cast; x counts pixels, so it is added
        // after.
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                              size_t(y + row) * target->pitch) +
                  x;
        std::fill_n(d, width, pixel);
    }
    if (locked) SDL_UnlockSurface(target);
}

}  // namespace stage::blend
