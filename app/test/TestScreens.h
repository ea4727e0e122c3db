// What the daily-test screens add to the shared screen parts: the white screen between its bars,
// the bottom-bar buttons, and the bottom panels that open over a modal cover.
#pragma once
#include <initializer_list>

#include "scene/Menu.h"
#include "scene/Node.h"

namespace testscreen {

// The modal cover of whichever panel is open, among a screen's children.
constexpr int kCoverTag = 101;

// The opaque white background (z 0) and the orange bars along the top and bottom (z `barZ`).
void addScreenFrame(stage::Node* screen, stage::Size size, stage::Vec2 origin, int barZ);

// A bottom-bar button at `at`: its white outline (z 3) on the screen and the orange item, its
// 100 × 60 image in the lower part of its box, in `menu`. The white label goes on once the menu is
// on the screen (screen::addButtonLabel), so the children arrive outline, menu, label.
stage::MenuItemImage* addBarButton(stage::Node* screen, stage::Menu* menu, stage::Vec2 at,
                                   stage::MenuItem::Callback callback);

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
                            float fontSize, std::initializer_list<PanelEntry> entries);
// Shows the panel and lays a fresh modal cover under it at `coverZ`.
void openPanel(stage::Node* screen, stage::Node* panel, int coverZ);
// Hides the child `panelTag` and removes the cover; each step acts only on a child that exists.
void closePanel(stage::Node* screen, int panelTag);

}  // namespace testscreen
