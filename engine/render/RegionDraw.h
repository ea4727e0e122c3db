// Draws part of a texture (a source rectangle in texture pixels, origin top-left) into a world rect.
#pragma once
#include "base/Types.h"

namespace stage {

class Renderer;
class Texture;

void drawTextureRegion(Renderer& renderer, Texture* texture, const Rect& sourcePixels, const Rect& world,
                       Color4B tint);

}  // namespace stage
