/*
 * Makes the scaled, tinted square; a scale of 1.5 gives 150 points.
 */
#include "shell/Theme.h"

using namespace stage;

namespace screen {

Sprite* rect(float sx, float sy, const Color3B& color) {
    Sprite* sprite = Sprite::create(kSquare);
    if (!sprite) return nullptr;
    sprite->setScale(sx, sy);
    sprite->setColor(color);
    return sprite;
}

}  // namespace screen
