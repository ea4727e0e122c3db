// The frames' direction panel: a section's title and directions on a white, orange-bordered panel
// over a modal cover, until "I see." closes it. Built anew at every opening, removed on closing.
#pragma once
#include <string>

#include "scene/Menu.h"
#include "scene/Node.h"

namespace screen {

// Laid out from (0, 0) with the frame's visible width and height, not offset by the origin.
void showDirectionPanel(stage::Node* frame, stage::Size visible, const std::string& title,
                        const std::string& text, stage::MenuItem::Callback onClose);
// Removes the cover and then the panel, each only if present.
void closeDirectionPanel(stage::Node* frame);

// The card the direction panel and the user-data notice stand on: a white `inner` rectangle
// centred on `centre` at z + 1, over its orange border 2 points wider each way at z.
void addCard(stage::Node* panel, stage::Vec2 centre, stage::Size inner, int z);
// The card's "I see." button: its orange outline centred on `at` (z), the 150 × 90 item placed at
// `itemAt` in a menu (z + 1), and the label (z + 2).
void addSeenButton(stage::Node* panel, stage::Vec2 at, stage::Vec2 itemAt, int z,
                   stage::MenuItem::Callback onClose);

}  // namespace screen
