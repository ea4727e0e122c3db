// The pieces every practice screen is drawn from: the palette, "p100.png" rectangles, the two orange
// bars, and the orange bottom-bar buttons with their white outline and white label.
#pragma once
#include <string>

#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"

namespace screen {

extern const stage::Color3B kOrange;
extern const stage::Color3B kPaleOrange;
extern const stage::Color3B kRed;
extern const stage::Color3B kGrey;
extern const stage::Color4B kBlack;
extern const char* const kBoldFont;

// "p100.png" scaled by (sx, sy) and tinted (white: as drawn).
stage::Sprite* rect(float sx, float sy, const stage::Color3B& color = stage::Color3B::WHITE);
// A zero-dimension system-font label at `at`, in `color` (white by default).
stage::Label* label(const std::string& text, const char* font, float size, stage::Vec2 at,
                    const stage::Color4B& color = stage::Color4B(255, 255, 255, 255));
stage::Color4B opaque(const stage::Color3B& color);

// The orange top and bottom bars, 100 points high across the visible area.
void addBars(stage::Node* parent, stage::Vec2 origin, stage::Size size, int z);
// The white 102 × 62 rim behind a bottom-bar button, at z 3.
void addButtonOutline(stage::Node* parent, stage::Vec2 at);
// An orange image item of two "p100.png" images, the normal one at (nx, ny), the pressed one at
// (sx, sy); its box is the unscaled 100 × 100 image centred on `at`.
stage::MenuItemImage* orangeItem(stage::Vec2 at, float nx, float ny, float sx, float sy,
                                 stage::MenuItem::Callback callback);
// A white bottom-bar label ("TimesNewRomanPS-BoldMT" 30) at z 5.
stage::Label* addButtonLabel(stage::Node* parent, const std::string& text, stage::Vec2 at);

}  // namespace screen
