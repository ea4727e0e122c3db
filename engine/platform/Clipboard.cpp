/*
 * Asks SDL on each call whether video is up, so text set before that stays in `local` and is not
 * carried over to the system clipboard.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include "base/Log.h"

namespace stage::clipboard {
namespace {
std::string local;

bool systemClipboard() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}
}  // namespace

std::string text() {
    if (!systemClipboard()) return local;
    char* text = SDL_GetClipboardText();
    // Copied first, because SDL's buffer must be freed.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void setText(const std::string& utf8) {
    if (!systemClipboard()) {
        local = utf8;
        return;
    }
    if (SDL_SetClipboardText(utf8.c_str()) != 0)
        logWarning("clipboard: cannot set the text (%s)", SDL_GetError());
}

}  // namespace stage::clipboard
