#include "runner/EventPump.h"

#include <SDL.h>

#include "input/Touch.h"
#include "platform/Application.h"
#include "scene/Director.h"

namespace stage {
namespace {

stage::Vec2 toPoint(int x, int y) {
    stage::View* view = stage::Director::getInstance()->getOpenGLView();
    return view ? view->pixelToPoint(float(x), float(y)) : stage::Vec2(float(x), float(y));
}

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
            case SDL_TEXTINPUT:
                stage::TextInput::getInstance()->insertText(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) stage::TextInput::getInstance()->deleteBackward();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                    stage::TextInput::getInstance()->returnKey();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) toBackground();
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) toForeground();
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    if (stage::View* view = director->getOpenGLView()) view->refreshDrawableSize();
                }
                // A still screen is not drawn again by itself; the window's pixels may be gone.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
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
