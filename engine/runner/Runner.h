// Runs the engine for a host: sets it up, launches the registered application, paces frames while
// feeding it the host's events, and tears it all down again. A host supplies only its view and its
// event source; the desktop window, the headless run, the Android host and the automation session
// all start and stop the engine here.
#pragma once
#include <string>

namespace stage {

// Where a host's touches, text and lifecycle moves come from.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Hands every pending event to the engine; false once the user asked to quit.
    virtual bool poll() = 0;
    // Blocks until an event arrives or `ms` pass (while no frame has anything to do).
    virtual void waitForEvent(int ms) = 0;
    // Called before each frame: keeps the platform's text input in step with the focused edit box.
    virtual void syncTextInput() {}
};

struct RunnerOptions {
    int width = 640, height = 960;  // the device's frame size in pixels
    std::string assetsDir;          // the packaged assets
    std::string dataDir;            // the writable directory
    // An offscreen view, the virtual clock (one animation interval per frame) and silent audio.
    bool headless = false;
    // The host glue makes the view before launch (Android); otherwise launch makes it when it finds none.
    bool hostView = false;
};

class Runner {
public:
    // Points the files and the settings store at their dirs, sets the view's defaults, the clock and
    // the audio engine up.
    explicit Runner(const RunnerOptions& options);
    // Blurs the edit box, drops touch claims, resets the director, empties the texture cache, shuts the
    // audio down, returns to the wall clock and forgets the settings store's path, so runs can follow
    // one another in one process.
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The registered application's GL attributes, the host's view if it supplies one, the
    // application's launch, then the first frame. False (logged) when no application object exists.
    bool launch();
    // One frame for a host that owns its loop (a browser's animation callback, Android's frame
    // callback): the host's pending events, then the director's frame (steps, actions, sound, and a
    // draw when something drawn changed). False once the user asked to quit; nothing runs then.
    bool step(EventSource& events);
    // The desktop's loop over step(): frames at the director's animation interval while a frame has
    // work, and while none has (nothing scheduled, playing or owed to the screen, or the animation
    // stopped) a sleep until the next event. After a long stall it does not race to catch up.
    void run(EventSource& events);

    const RunnerOptions& options() const { return options_; }

private:
    RunnerOptions options_;
};

}  // namespace stage
