// Drives a live app the way a user does: touches, typing, waiting, lifecycle moves, screenshots and a
// JSON dump of the scene. The headless script runner is a thin parser over it; tests use it directly.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "runner/Runner.h"

namespace stage {
class Node;
class Label;
}  // namespace stage

namespace stage::automation {

struct SessionOptions {
    int width = 640, height = 960;  // frame size in pixels
    std::string assetsDir;          // empty: the build's assets
    std::string dataDir;            // empty: a fresh temporary directory, removed with the session
    long seed = 1;                  // seeds lrand48 through the app's launch
    bool quiet = true;              // keep the log off stderr (it is still captured)
    // False for the desktop window host: a real window, the wall clock and the audio device.
    bool headless = true;
};

// The engine runner set up for a run driven from code: by default headless (offscreen view of the
// frame size, virtual clock, silent audio) over a temporary data dir. Destroying it tears the
// engine down again, so sessions can follow one another in one process.
class Session {
public:
    explicit Session(const SessionOptions& options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Seeds lrand48, runs the registered application's GL attributes and launch steps, then one
    // frame. False (logged) when no application object exists.
    bool launch();
    const std::string& dataDir() const { return dataDir_; }
    const SessionOptions& options() const { return options_; }
    Runner& runner() { return *runner_; }

private:
    SessionOptions options_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    std::optional<Runner> runner_;
};

class Driver {
public:
    // One frame of the director (the virtual clock advances one animation interval).
    void frames(int count = 1);
    void wait(double seconds);
    void press(Vec2 at);
    void move(Vec2 at);
    void release(Vec2 at);
    // press, a frame, release, a frame.
    void tap(Vec2 at);
    // press at `from`, `steps` moves with a frame each, release at `to`.
    void drag(Vec2 from, Vec2 to, int steps = 10);
    // Text into the focused edit box; key names "return" and "backspace". False for an unknown key.
    void type(const std::string& utf8);
    // A key by its script name (return, backspace, escape, space, tab, shift+tab, left, right, home,
    // end, delete, ctrl+a, ctrl+v), through the same path as a keyboard's; no frame. False for an
    // unknown name.
    bool key(const std::string& name);
    static bool isKeyName(const std::string& name);
    // A mouse wheel of `notches` (positive: towards the top of the content) at a point, then a frame.
    void wheel(Vec2 at, float notches);
    void background();
    void foreground();
    void setting(const std::string& key, int value);
    // The next recording hears this WAV file instead of a microphone; false (logged) when unreadable.
    bool mic(const std::string& wavPath);

    bool shot(const std::string& pngPath);
    std::string dump() const;
    bool dump(const std::string& jsonPath) const;
};

// Finders over the running scene (or `root`), in drawing order; only nodes visible on stage unless
// `includeHidden`.
std::vector<Node*> findAll(const std::function<bool(Node*)>& match, Node* root = nullptr,
                           bool includeHidden = false);
Node* findFirst(const std::function<bool(Node*)>& match, Node* root = nullptr, bool includeHidden = false);
// A label (or text widget) showing exactly `text`.
Node* findText(const std::string& text, Node* root = nullptr, bool includeHidden = false);
// World-space centre of a node's bounds (where a tap lands on it).
Vec2 centreOf(const Node* node);

}  // namespace stage::automation
