// The two-way switch "历年真题" | "新题型" in the paper list's top bar, where nothing else stands:
// drawn over the bar and after every part of the screen (z 6), above the list band. The side shown is white,
// the other pale; a tap on the other side opens that side's list.
#pragma once
#include "scene/Node.h"

namespace listSwitch {

enum class Side { Classic, Current };

// The switch's menu as a child of `screen` (whose visible area is `origin`, `size`), tagged
// kTag; its items are tagged 0 (历年真题) and 1 (新题型).
void add(stage::Node* screen, stage::Vec2 origin, stage::Size size, Side shown);

inline constexpr int kTag = 401;
inline constexpr int kZ = 6;

}  // namespace listSwitch
