// Tinted, blended copies of an RGBA image onto an RGBA surface in memory, with the same integer
// arithmetic as SDL's own blitter, so the pixels it writes are the ones SDL would write. SDL takes a
// slow generic path for a colour-modulated blend; doing the tint and the premultiplication once per
// image and tint, and only the blend per frame, makes a tinted label a few times cheaper to draw.
#pragma once
#include <cstdint>
#include <vector>

#include "base/Types.h"

struct SDL_Surface;

namespace stage::blend {

// An image tinted and premultiplied by its alpha, ready to blend: RGBA bytes per pixel.
struct Prepared {
    int width = 0, height = 0;
    Color4B tint;
    std::vector<uint32_t> pixels;
};

// Fills `out` from an RGBA32 surface and a tint, at `width` × `height` pixels: a different size is
// stretched first with SDL's linear filter, as SDL's renderer does before blending a scaled image.
// False when the surface is not RGBA32 or cannot be stretched.
bool prepare(SDL_Surface* image, Color4B tint, int width, int height, Prepared& out);
// Blends `image` onto the RGBA32 surface `target` with its top-left pixel at (x, y); the image must lie
// wholly inside the target.
void draw(const Prepared& image, SDL_Surface* target, int x, int y);

// Sets every pixel of a rectangle wholly inside the 32-bit surface `target` to `pixel`.
void fill(SDL_Surface* target, int x, int y, int width, int height, uint32_t pixel);

}  // namespace stage::blend
