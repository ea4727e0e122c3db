// The system clipboard's text, through SDL where a display is open; headless runs and tests keep a
// clipboard of their own in the process.
#pragma once
#include <string>

namespace stage::clipboard {

std::string text();
void setText(const std::string& utf8);

}  // namespace stage::clipboard
