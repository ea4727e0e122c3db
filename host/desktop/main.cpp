// The desktop host: opens the app in a window, or plays a script headless, from the command line.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Options.h"
#include "automation/Driver.h"
#include "automation/ScriptRunner.h"
#include "base/Log.h"
#include "main/NativeEntry.h"
#include "platform/JavaBridge.h"
#include "platform/SettingsStore.h"
#include "runner/EventPump.h"
#include "runner/Runner.h"
#include "scene/Director.h"

namespace {

const char kBannerSuffix[] = " [banner]";
const char kWindowTitle[] = "Quorvel 听力";
// Past this size the log of earlier runs is set aside once (quorvel.log.1) and a new one begun.
constexpr std::uintmax_t kLogFileLimit = 4u << 20;

// On the desktop the "banner" is a mark in the window title; headless runs only log it.
void showBanner(bool shown) {
    stage::log("banner: %s", shown ? "shown" : "hidden");
    stage::View* view = stage::Director::getInstance()->getOpenGLView();
    if (!view || !view->window()) return;
    std::string title = SDL_GetWindowTitle(view->window());
    size_t mark = title.find(kBannerSuffix);
    if (mark != std::string::npos) title.erase(mark);
    if (shown) title += kBannerSuffix;
    SDL_SetWindowTitle(view->window(), title.c_str());
}

void registerBannerMethods() {
    using stage::JavaBridge;
    JavaBridge::registerStaticMethod(JavaBridge::kHostActivity, "showBannerStatic", "()V",
                                     [] { showBanner(true); });
    JavaBridge::registerStaticMethod(JavaBridge::kHostActivity, "hideBannerStatic", "()V",
                                     [] { showBanner(false); });
}

// SDL falls back to drivers that draw nowhere (offscreen, dummy) when no display answers: a window
// there would run invisibly for ever, so the app stops before anything of it starts.
bool openDisplay() {
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    std::string reason;
    int failed;
    {
        // Display libraries that find nothing print their own lines; the one below says it all.
        stage::StderrCapture quiet;
        failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (failed != 0) {
        reason = SDL_GetError();
    } else {
        const char* driver = SDL_GetCurrentVideoDriver();
        std::string name = driver ? driver : "";
        if (!name.empty() && name != "offscreen" && name != "dummy") return true;
        reason = name.empty() ? "no video driver" : "only the \"" + name + "\" video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* display = getenv("DISPLAY");
    stage::logError(
        "quorvel: no display to open a window on (DISPLAY=%s; %s); for a run without a display use "
        "--headless --script FILE",
        display && *display ? display : "unset", reason.c_str());
    return false;
}

int runWindow(stage::Runner& runner) {
    stage::View* view = stage::Director::getInstance()->getOpenGLView();
    if (!view || view->isOffscreen()) {
        stage::logError(
            "quorvel: no window could be opened; for a run without a display use --headless --script FILE");
        return 1;
    }
    stage::EventPump pump;
    runner.run(pump);
    return 0;
}

int runHeadless(const host::Options& options) {
    stage::automation::Driver driver;
    stage::automation::ScriptRunner runner(driver, options.shotsDir);
    return runner.runFile(options.script);
}

// Every line of every run, in the data dir, whatever reaches the terminal.
void openDataDirLog(const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    fs::path path = fs::path(dataDir) / "quorvel.log";
    std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > kLogFileLimit) fs::rename(path, fs::path(dataDir) / "quorvel.log.1", ec);
    if (!stage::logsink::addFile(path.string()))
        stage::logWarning("quorvel: cannot write the log file %s; the log goes to the terminal only",
                          path.string().c_str());
}

int run(const host::Options& options) {
    if (!options.assetsDir.empty() && !std::filesystem::is_directory(options.assetsDir))
        stage::logWarning("quorvel: the assets dir %s does not exist; images and sounds will be missing",
                          options.assetsDir.c_str());
    if (!options.headless && !openDisplay()) return 1;
    stage::View::setDefaultWindowTitle(kWindowTitle);
    stage::Runner runner({
        .width = options.width,
        .height = options.height,
        .assetsDir = options.assetsDir.empty() ? QUORVEL_ASSETS_DIR : options.assetsDir,
        .dataDir = options.dataDir,
        .headless = options.headless,
    });
    registerBannerMethods();
    quorvel_native_start();
    // Headless runs are reproducible by default; a window only when asked.
    if (options.headless || options.seedGiven) quorvel_set_seed(options.seed);
    if (!runner.launch()) return 1;
    return options.headless ? runHeadless(options) : runWindow(runner);
}

}  // namespace

int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    switch (host::parseOptions(argc, argv, options, error)) {
        case host::ParseResult::Help:
            fputs(host::usage("quorvel").c_str(), stdout);
            return 0;
        case host::ParseResult::Error:
            fprintf(stderr, "quorvel: %s\n%s", error.c_str(), host::usage("quorvel").c_str());
            return 2;
        case host::ParseResult::Run:
            break;
    }
    if (!options.verbose) stage::logsink::setTerminalLevel(stage::LogLevel::Warning);
    if (!options.logFile.empty() && !stage::logsink::addFile(options.logFile)) {
        fprintf(stderr, "quorvel: cannot open the log file %s\n", options.logFile.c_str());
        return 2;
    }
    openDataDirLog(options.dataDir);
    int code = run(options);
    // What the run stored goes into the main file, the journal is cut back, answers still held in
    // memory get a last try.
    stage::SettingsStore::getInstance()->shutdown();
    stage::logsink::closeFiles();
#if !defined(__SANITIZE_ADDRESS__)
    // What is left to free is memory, mappings (fonts, the frame) and the display's connection, all
    // of which the system takes back at exit at once; freeing them piece by piece took a launch that
    // shows one frame about a twentieth of its time. Sanitised builds go the long way, for the leak
    // check.
    fflush(nullptr);
    _exit(code);
#endif
    SDL_Quit();
    return code;
}
