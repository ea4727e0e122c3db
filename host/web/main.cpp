// The browser host: the page's canvas is the device's screen and the browser's animation frame runs
// one engine frame. The packaged assets (bank, images, effect sounds, fonts) arrive with the page;
// each listening file is fetched when a page needs it; the student's data lives in IndexedDB and is
// copied there after every committed write.
#include <SDL.h>
#include <emscripten.h>

#include <cctype>
#include <functional>
#include <string>

#include "automation/Driver.h"
#include "automation/ScriptRunner.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "main/NativeEntry.h"
#include "platform/AudioEngine.h"
#include "platform/Clipboard.h"
#include "platform/FileUtils.h"
#include "platform/JavaBridge.h"
#include "platform/SettingsStore.h"
#include "platform/View.h"
#include "runner/EventPump.h"
#include "runner/Runner.h"
#include "scene/Director.h"
#include "scene/Node.h"

extern "C" {
// library_quorvel.js: mounts the data dir on IndexedDB and loads it, then calls quorvel_web_data_ready;
// copies it back, then calls quorvel_web_persisted; marks the first frame for the page; reads the
// page's ?seed=N (-1 without one).
void quorvel_web_mount_data(const char* dir);
void quorvel_web_persist();
void quorvel_web_first_frame();
// Shows a real input element over the focused edit box (on: 1; its rect in design points, the
// visible size), or hides it (on: 0), so that a phone's on-screen keyboard and an IME have
// something to type into.
void quorvel_web_edit(int on, float x, float y, float w, float h, float visibleW, float visibleH);
int quorvel_web_seed();
void quorvel_web_frame_size(int* width, int* height);
// Runs quorvel_web_frame at once whenever the tab is hidden or shown again.
void quorvel_web_watch_visibility();
}

namespace {

constexpr const char kAssetsDir[] = "/assets/";
constexpr const char kDataDir[] = "/data/";
// Where the page serves the listening files it does not package.
constexpr const char kAudioUrl[] = "assets/";
constexpr const char kWindowTitle[] = "Quorvel 听力";

stage::Runner* runner = nullptr;
stage::EventPump* pump = nullptr;
bool persisting = false, persistAgain = false;

// Names come from the bank; one that could leave the assets folder or the URL's path is refused.
bool isPlainName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

struct Fetch {
    std::function<void(bool)> done;
};

void fetchAsset(const std::string& name, std::function<void(bool)> done) {
    if (!isPlainName(name)) {
        stage::logWarning("web: refusing to fetch the asset \"%s\" (not a plain file name)", name.c_str());
        done(false);
        return;
    }
    std::string url = std::string(kAudioUrl) + name, file = std::string(kAssetsDir) + name;
    auto* fetch = new Fetch{std::move(done)};
    emscripten_async_wget2(
        url.c_str(), file.c_str(), "GET", "", fetch,
        [](unsigned, void* arg, const char*) {
            auto* f = static_cast<Fetch*>(arg);
            f->done(true);
            delete f;
        },
        [](unsigned, void* arg, int status) {
            auto* f = static_cast<Fetch*>(arg);
            stage::logWarning("web: fetching a listening file failed (HTTP %d)", status);
            f->done(false);
            delete f;
        },
        nullptr);
}

// After each committed write, and at most one copy at a time (a write during one copies again after it).
void persist() {
    if (persisting) {
        persistAgain = true;
        return;
    }
    persisting = true;
    quorvel_web_persist();
}

// The input element follows the focused box: shown over it while it has the focus, hidden after.
void followFocusedBox() {
    static stage::Rect shown;
    static bool showing = false;
    auto* box = dynamic_cast<stage::Node*>(stage::TextInput::getInstance()->focused());
    if (!box) {
        if (showing) quorvel_web_edit(0, 0, 0, 0, 0, 0, 0);
        showing = false;
        return;
    }
    stage::Rect r = box->worldBounds();
    if (showing && r.origin.x == shown.origin.x && r.origin.y == shown.origin.y &&
        r.size.width == shown.size.width && r.size.height == shown.size.height)
        return;
    stage::Size visible = stage::Director::getInstance()->getVisibleSize();
    quorvel_web_edit(1, r.origin.x, r.origin.y, r.size.width, r.size.height, visible.width, visible.height);
    shown = r;
    showing = true;
}

void frame() {
    if (!runner->step(*pump)) emscripten_cancel_main_loop();
    followFocusedBox();
    static bool first = true;
    if (first) {
        first = false;
        quorvel_web_first_frame();
    }
}

void showBanner(bool shown) {
    stage::log("banner: %s", shown ? "shown" : "hidden");
}

}  // namespace

extern "C" {

// The scene as the desktop's `dump` writes it (settings and audio state included), for the page's
// tests and for looking at a running page from the browser's console.
EMSCRIPTEN_KEEPALIVE const char* quorvel_web_dump() {
    static std::string text;
    text = stage::automation::Driver().dump();
    return text.c_str();
}

// Plays a script of the desktop's headless runs on the running page, in one go, as a headless run
// plays it (the virtual clock, one animation interval per frame; silent audio), writing its
// shots and dumps under `shotsDir`; returns the script's exit code. The browser test compares its
// dumps with the desktop's, screen by screen.
EMSCRIPTEN_KEEPALIVE int quorvel_web_run_script(const char* path, const char* shotsDir) {
    stage::AudioEngine& audio = *stage::AudioEngine::getInstance();
    audio.init(true);
    // The silent backend measures the files with a decoder on SDL's dummy device, which it opens
    // only where no sound device is up: the page's is closed for the script.
    for (int i = 0; i < 8 && SDL_WasInit(SDL_INIT_AUDIO); ++i) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    stage::clock::useVirtual(true);
    // Where a headless launch leaves the virtual clock, so that times read the same to the millisecond.
    stage::clock::advance(stage::Director::getInstance()->getAnimationInterval());
    stage::automation::Driver driver;
    stage::automation::ScriptRunner script(driver, shotsDir);
    int code = script.runFile(path);
    stage::clock::useVirtual(false);
    audio.init(false);
    return code;
}

// Text the input element received that no key event brought (an on-screen keyboard's, an IME's).
EMSCRIPTEN_KEEPALIVE void quorvel_web_text(const char* utf8) {
    stage::TextInput::getInstance()->insertText(utf8);
}

// An on-screen keyboard's delete, which arrives as an edit of the input element, not as a key.
EMSCRIPTEN_KEEPALIVE void quorvel_web_backspace() {
    stage::Director::getInstance()->handleKey(stage::KeyEvent{stage::Key::Backspace});
}

// The browser's paste (Ctrl+V, a menu's Paste): its text becomes the clipboard's, then it is pasted
// as Ctrl+V pastes on the desktop.
EMSCRIPTEN_KEEPALIVE void quorvel_web_paste(const char* utf8) {
    stage::clipboard::setText(utf8);
    stage::Director::getInstance()->handleKey(stage::KeyEvent{stage::Key::Paste});
}

// A hidden tab gets no animation frames, so the frame that takes the app to the background (the
// player paused, the store checkpointed and backed up) runs at once, when the browser says the tab
// is hidden; what that wrote is copied to IndexedDB with it, before the tab may be closed.
EMSCRIPTEN_KEEPALIVE void quorvel_web_frame() {
    if (!runner) return;
    frame();
    persist();
}

EMSCRIPTEN_KEEPALIVE void quorvel_web_persisted(int ok) {
    persisting = false;
    stage::SettingsStore::getInstance()->reportPersistResult(ok != 0,
                                                             "the browser's IndexedDB refused the copy");
    if (persistAgain) {
        persistAgain = false;
        persist();
    }
}

// The data dir is loaded (or could not be: then the student's data lives only as long as the tab,
// and is told so once the app is up).
EMSCRIPTEN_KEEPALIVE void quorvel_web_data_ready(int stored) {
    stage::View::setDefaultWindowTitle(kWindowTitle);
    int width = 640, height = 960;
    quorvel_web_frame_size(&width, &height);
    runner =
        new stage::Runner({.width = width, .height = height, .assetsDir = kAssetsDir, .dataDir = kDataDir});
    pump = new stage::EventPump();
    using stage::JavaBridge;
    JavaBridge::registerStaticMethod(JavaBridge::kHostActivity, "showBannerStatic", "()V",
                                     [] { showBanner(true); });
    JavaBridge::registerStaticMethod(JavaBridge::kHostActivity, "hideBannerStatic", "()V",
                                     [] { showBanner(false); });
    stage::FileUtils::getInstance()->setAssetFetcher(fetchAsset);
    stage::SettingsStore::getInstance()->setCommitHandler(persist);
    quorvel_native_start();
    // index.html?seed=N: the daily test's draws as the desktop's --seed N makes them.
    int seed = quorvel_web_seed();
    if (seed >= 0) quorvel_set_seed(seed);
    if (!runner->launch()) return;
    if (!stored)
        stage::SettingsStore::getInstance()->reportPersistResult(false,
                                                                 "the browser's IndexedDB cannot be opened");
    quorvel_web_watch_visibility();
    // 0 frames a second: the browser's animation frame paces it.
    emscripten_set_main_loop(frame, 0, 0);
}

}  // extern "C"

int main() {
    // The software renderer draws the frames the desktop's headless run does, pixel for pixel.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        stage::logError("web: SDL_Init failed (%s)", SDL_GetError());
        return 1;
    }
    quorvel_web_mount_data(kDataDir);
    return 0;
}
