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

}  // namespace screen
