// The one place that turns SDL events into the engine's touches, text input and lifecycle moves.
#pragma once
#include "base/Types.h"
#include "runner/Runner.h"

struct SDL_MouseWheelEvent;
struct SDL_KeyboardEvent;

namespace stage {

class EventPump : public EventSource {
public:
    // Handles every pending event; false once the user asked to quit.
    bool poll() override;
    // Blocks until an event arrives or `ms` pass (while no frame has anything to do).
    void waitForEvent(int ms) override;
    // Keeps the platform's text input (and IME) on exactly while an edit box has the focus.
    void syncTextInput() override;

private:
    void wheel(const SDL_MouseWheelEvent& event);
    void key(const SDL_KeyboardEvent& event);
    void toBackground();
    void toForeground();

    bool mouseDown_ = false;
    stage::Vec2 lastTouch_;
    bool inBackground_ = false;
};

}  // namespace stage
