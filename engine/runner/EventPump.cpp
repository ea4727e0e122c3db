#include "runner/EventPump.h"

#include <SDL.h>

#include <optional>
#include <utility>

#include "input/Touch.h"
#include "platform/Application.h"
#include "scene/Director.h"

namespace stage {
namespace {

stage::Vec2 toPoint(int x, int y) {
    stage::View* view = stage::Director::getInstance()->getOpenGLView();
    return view ? view->pixelToPoint(float(x), float(y)) : stage::Vec2(float(x), float(y));
}

// The keys the screens and the edit boxes take (with Ctrl+A and Ctrl+V).
const std::pair<SDL_Keycode, stage::Key> kKeys[] = {
    {SDLK_ESCAPE, stage::Key::Escape},
    {SDLK_SPACE, stage::Key::Space},
    {SDLK_TAB, stage::Key::Tab},
    {SDLK_LEFT, stage::Key::Left},
    {SDLK_RIGHT, stage::Key::Right},
    {SDLK_HOME, stage::Key::Home},
    {SDLK_END, stage::Key::End},
    {SDLK_DELETE, stage::Key::Delete},
    {SDLK_BACKSPACE, stage::Key::Backspace},
    {SDLK_RETURN, stage::Key::Return},
    {SDLK_KP_ENTER, stage::Key::Return},
};

}  // namespace

bool EventPump::poll() {
    stage::Director* director = stage::Director::getInstance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
                mouseDown_ = true;
                SDL_CaptureMouse(SDL_TRUE);
                lastTouch_ = toPoint(e.button.x, e.button.y);
                director->handleTouch(stage::TouchPhase::Began, lastTouch_);
                break;
            case SDL_MOUSEMOTION:
                if (!mouseDown_) break;
                lastTouch_ = toPoint(e.motion.x, e.motion.y);
                director->handleTouch(stage::TouchPhase::Moved, lastTouch_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                SDL_CaptureMouse(SDL_FALSE);
                director->handleTouch(stage::TouchPhase::Ended, toPoint(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL:
                wheel(e.wheel);
                break;
            case SDL_TEXTINPUT:
                stage::TextInput::getInstance()->insertText(e.text.text);
                break;
            case SDL_KEYDOWN:
                key(e.key);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) toBackground();
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) toForeground();
#if defined(__EMSCRIPTEN__)
                // A browser tab that is hidden (another tab, a closed lid) is the app in the background.
                if (e.window.event == SDL_WINDOWEVENT_HIDDEN) toBackground();
                if (e.window.event == SDL_WINDOWEVENT_SHOWN) toForeground();
#endif
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (stage::View* view = director->getOpenGLView()) view->refreshDrawableSize();
                }
                // A still screen is not drawn again by itself; the window's pixels may be gone.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    director->setNeedsDraw();
                break;
            // The kept picture under a cover lives in a target texture, whose pixels this loses.
            case SDL_RENDER_TARGETS_RESET:
                director->setNeedsDraw();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                toBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                toForeground();
                break;
            default:
                break;
        }
    }
    return true;
}

void EventPump::wheel(const SDL_MouseWheelEvent& e) {
    float notches = e.preciseY;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    // The wheel acts where the pointer is, whether a button is down or not.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    stage::Director::getInstance()->handleWheel(toPoint(x, y), notches);
}

// Android's back key (SDLK_AC_BACK) is deliberately not among these: it has no effect there.
void EventPump::key(const SDL_KeyboardEvent& e) {
    SDL_Keycode sym = e.keysym.sym;
#if defined(__ANDROID__)
    // The desktop's keys are the desktop's: a device keeps only the editing keys of its keyboard.
    if (sym != SDLK_BACKSPACE && sym != SDLK_RETURN && sym != SDLK_KP_ENTER) return;
#endif
    Uint16 mod = e.keysym.mod;
    bool ctrl = (mod & KMOD_CTRL) != 0, shift = (mod & KMOD_SHIFT) != 0;
    bool typing = stage::TextInput::getInstance()->focused() != nullptr;
    std::optional<stage::Key> key;
    if (ctrl && sym == SDLK_a) key = stage::Key::SelectAll;
    if (ctrl && sym == SDLK_v) key = stage::Key::Paste;
    for (const auto& [code, mapped] : kKeys)
        if (code == sym) key = mapped;
    // While a box has the focus the space arrives as text.
    if (key == stage::Key::Space && typing) return;
    // Held down, the caret keys and Delete repeat; Esc, Space and Tab act once per press.
    bool once = key == stage::Key::Escape || key == stage::Key::Space || key == stage::Key::Tab;
    if (key && !(e.repeat && once)) stage::Director::getInstance()->handleKey(stage::KeyEvent{*key, shift});
}

void EventPump::waitForEvent(int ms) {
    SDL_WaitEventTimeout(nullptr, ms);
}

void EventPump::syncTextInput() {
    bool wanted = stage::TextInput::getInstance()->focused() != nullptr;
    if (wanted != bool(SDL_IsTextInputActive())) {
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

void EventPump::toBackground() {
    if (inBackground_) return;
    inBackground_ = true;
    // A touch cannot outlive the window going away.
    if (mouseDown_) {
        mouseDown_ = false;
        SDL_CaptureMouse(SDL_FALSE);
        stage::Director::getInstance()->handleTouch(stage::TouchPhase::Cancelled, lastTouch_);
    }
    if (stage::Application* app = stage::Application::getInstance()) app->applicationDidEnterBackground();
}

void EventPump::toForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    if (stage::Application* app = stage::Application::getInstance()) app->applicationWillEnterForeground();
}

}  // namespace stage
