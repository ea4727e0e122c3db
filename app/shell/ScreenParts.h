// The pieces every screen with bars is drawn from (in the look of shell/Theme.h): the white screen
// between its two orange bars, the orange bottom-bar buttons with their white outline and white
// label, and the bottom panels that open over a modal cover.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scene/Label.h"
#include "scene/Menu.h"
#include "scene/Sprite.h"
#include "shell/Theme.h"

namespace screen {

// A zero-dimension system-font label at `at`, in `color` (white by default).
stage::Label* label(const std::string& text, const char* font, float size, stage::Vec2 at,
                    const stage::Color4B& color = kWhite);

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

// The opaque white background (z 0) and the orange bars along the top and bottom (z `barZ`).
void addScreenFrame(stage::Node* screen, stage::Size size, stage::Vec2 origin, int barZ);

// A bottom-bar button at `at`: its white outline (z 3) on the screen and the orange item, its
// 100 × 60 image in the lower part of its box, in `menu`. The white label goes on once the menu is
// on the screen (screen::addButtonLabel), so the children arrive outline, menu, label.
stage::MenuItemImage* addBarButton(stage::Node* screen, stage::Menu* menu, stage::Vec2 at,
                                   stage::MenuItem::Callback callback);

// A bar button standing alone at `at`: its outline, its own menu at z 4, then its label.
void addLoneBarButton(stage::Node* screen, stage::Vec2 at, const std::string& text,
                      stage::MenuItem::Callback callback);
// The lone "Back" bar button of a list screen, at (ox + 60, oy + 50).
void addBackBar(stage::Node* screen, stage::Vec2 origin, stage::MenuItem::Callback onBack);

// One entry of a bottom panel: a "TimesNewRomanPS-BoldMT" label item.
struct PanelEntry {
    const char* text;
    stage::Color3B color;
    stage::Vec2 at;
    stage::MenuItem::Callback callback;
};

// An empty node at (0, 0), added to `screen` with `z` and `tag`, holding a white band `width` wide
// and `bandHeight` high along the bottom of the screen (z 0) and a menu of the entries in the order
// given (z 1). Laid out from (0, 0), not offset by the visible origin.
stage::Node* addBottomPanel(stage::Node* screen, int z, int tag, float width, float bandHeight,
                            float fontSize, const std::vector<PanelEntry>& entries);
// Shows the panel and lays a fresh modal cover under it at `coverZ`; the cover runs `close` (the
// panel's own Cancel or NO) on Esc.
void openPanel(stage::Node* screen, stage::Node* panel, int coverZ, std::function<void()> close);
// Hides the child `panelTag` and removes the cover; each step acts only on a child that exists.
void closePanel(stage::Node* screen, int panelTag);

}  // namespace screen
