/*
 * Copies part of a texture straight to SDL once queued draws are flushed, bypassing the renderer's
 * draw count and recorder.
 */
#include "render/RegionDraw.h"

#include <SDL.h>

#include "render/Renderer.h"
#include "render/Texture.h"

namespace stage {

void drawTextureRegion(Renderer& renderer, Texture* texture, const Rect& sourcePixels, const Rect& world,
                       Color4B tint) {
    SDL_Renderer* sdl = renderer.sdl();
    if (!sdl || !texture) return;
    renderer.flush();
    SDL_Texture* handle = texture->handle();
    if (!handle) return;
    float scale = renderer.pointScale();
    SDL_Rect src{int(sourcePixels.minX()), int(sourcePixels.minY()), int(sourcePixels.size.width),
                 int(sourcePixels.size.height)};
    // The top edge comes from maxY because world y points up: pixel height 600, scale 2 and maxY
    // 60 give 480.
    SDL_FRect dst{world.minX() * scale, renderer.pixelHeight() - world.maxY() * scale,
                  world.size.width * scale, world.size.height * scale};
    // Only the tint is set here; the blend mode stays as the texture last had it.
    SDL_SetTextureColorMod(handle, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(handle, tint.a);
    SDL_RenderCopyF(sdl, handle, &src, &dst);
}

}  // namespace stage
