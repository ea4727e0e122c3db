/*
 * Turns scripted user actions into calls on the engine's singletons: touches, keys and the wheel
 * go to the director, typed text to the text input, lifecycle moves to the application. The driver
 * keeps no state of its own, so calls act on whatever is running at that moment. Frames run only
 * through frames(), which wait, tap, drag and wheel call themselves. After press, move, release,
 * type or key the caller has to run a frame for the director's loop to go round.
 */
#include "automation/Driver.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "platform/Application.h"
#include "platform/AudioCapture.h"
#include "platform/SettingsStore.h"
#include "render/Renderer.h"
#include "scene/Director.h"

namespace stage::automation {
namespace {

// Gives null after a warning, and the lifecycle steps then do nothing.
Application* application(const char* step) {
    Application* app = Application::getInstance();
    if (!app) logWarning("driver: no application object for %s", step);
    return app;
}

// Creates the folder a file is about to be written to.
void ensureParentDir(const std::string& path) {
    // A bare file name has no parent, so there is nothing to create. Errors are dropped here
    // because the write that follows fails and reports them.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
}

// Typing with nothing focused is almost always a script that tapped beside the edit box.
void noteUnfocused(const char* what) {
    if (!TextInput::getInstance()->focused()) log("driver: %s with no edit box focused", what);
}

}  // namespace

void Driver::frames(int count) {
    Director* director = Director::getInstance();
    for (int i = 0; i < count; ++i) {
        // A virtual clock moves before the loop runs, so the frame already sees the new time.
        if (clock::isVirtual()) clock::advance(director->getAnimationInterval());
        director->mainLoop();
    }
}

void Driver::wait(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    double interval = Director::getInstance()->getAnimationInterval();
    // Keeps the division below finite. Part frames round up: at 1/60 s, 0.5 s is 30 frames and
    // 0.51 s is 31.
    if (!(interval > 0)) interval = 1.0 / 60.0;
    // The small slack keeps 1 s at 1/60 s from becoming 61 frames through rounding.
    frames(static_cast<int>(std::ceil(seconds / interval - 1e-6)));
}

void Driver::press(Vec2 at) {
    Director::getInstance()->handleTouch(TouchPhase::Began, at);
}

void Driver::move(Vec2 at) {
    Director::getInstance()->handleTouch(TouchPhase::Moved, at);
}

void Driver::release(Vec2 at) {
    Director::getInstance()->handleTouch(TouchPhase::Ended, at);
}

void Driver::tap(Vec2 at) {
    press(at);
    frames(1);
    release(at);
    frames(1);
}

void Driver::drag(Vec2 from, Vec2 to, int steps) {
    // At least one step, since `t` divides by it. Four steps from (0, 0) to (100, 0) move to 25,
    // 50, 75 and 100, so the last move already lands on `to` before the release; that makes six
    // frames in all.
    steps = std::max(steps, 1);
    press(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t);
        frames(1);
    }
    release(to);
    frames(1);
}

void Driver::type(const std::string& utf8) {
    // Only a log line; the text is inserted either way.
    noteUnfocused("text typed");
    TextInput::getInstance()->insertText(utf8);
}

namespace {
// The one table behind both isKeyName and key, so a name accepted by the first is known to the
// second. Names match exactly, case included.
const std::map<std::string, KeyEvent>& keysByName() {
    static const std::map<std::string, KeyEvent> keys = {
        {"return", {Key::Return}}, {"backspace", {Key::Backspace}},
        {"escape", {Key::Escape}}, {"space", {Key::Space}},
        {"tab", {Key::Tab}},       {"shift+tab", {Key::Tab, true}},
        {"left", {Key::Left}},     {"right", {Key::Right}},
        {"home", {Key::Home}},     {"end", {Key::End}},
        {"delete", {Key::Delete}}, {"ctrl+a", {Key::SelectAll}},
        {"ctrl+v", {Key::Paste}},
    };
    return keys;
}
}  // namespace

bool Driver::isKeyName(const std::string& name) {
    return keysByName().count(name) != 0;
}

bool Driver::key(const std::string& name) {
    auto found = keysByName().find(name);
    if (found == keysByName().end()) {
        logWarning("driver: unknown key '%s'", name.c_str());
        return false;
    }
    // Only these two mean nothing without an edit box; the others are the screen's too.
    if (name == "return" || name == "backspace") noteUnfocused("key pressed");
    Director::getInstance()->handleKey(found->second);
    return true;
}

void Driver::wheel(Vec2 at, float notches) {
    Director::getInstance()->handleWheel(at, notches);
    frames(1);
}

void Driver::background() {
    if (Application* app = application("background")) app->applicationDidEnterBackground();
}

void Driver::foreground() {
    if (Application* app = application("foreground")) app->applicationWillEnterForeground();
}

void Driver::setting(const std::string& key, int value) {
    SettingsStore::getInstance()->setIntegerForKey(key, value);
}

bool Driver::mic(const std::string& wavPath) {
    return AudioCapture::getInstance()->feedNext(wavPath);
}

bool Driver::shot(const std::string& pngPath) {
    ensureParentDir(pngPath);
    if (Renderer::getInstance()->savePng(pngPath)) return true;
    logWarning("driver: cannot write the screenshot %s", pngPath.c_str());
    return false;
}

bool Driver::dump(const std::string& jsonPath) const {
    ensureParentDir(jsonPath);
    std::string text = dump();
    // Written in one go from the text itself: a stdio stream would only copy it through a buffer.
    int fd = ::open(jsonPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // write may take only part of the text, so `done` marks where to go on: 60 of 100 bytes leaves
    // 40 for the next call. An interrupted call is repeated, and a result of 0 counts as failure
    // so the loop cannot spin. Empty text skips the loop and leaves an empty file.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close can still report a failed write, so its result counts too.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) logWarning("driver: cannot write the scene dump %s (%s)", jsonPath.c_str(), strerror(errno));
    return ok;
}

}  // namespace stage::automation
