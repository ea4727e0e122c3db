// The desktop host: opens the app in a window, or plays a script headless, from the command line.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Options.h"
#include "automation/Driver.h"
#include "automation/ScriptRunner.h"
#include "base/Log.h"
#include "platform/JavaBridge.h"
#include "runner/EventPump.h"
#include "runner/Runner.h"
#include "scene/Director.h"

extern "C" {
void quorvel_native_start();
void quorvel_set_seed(long seed);
}

namespace {

const char kBannerSuffix[] = " [banner]";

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

int runWindow(stage::Runner& runner) {
    stage::View* view = stage::Director::getInstance()->getOpenGLView();
    if (!view || view->isOffscreen()) {
        stage::log(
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

int run(const host::Options& options) {
    if (!options.assetsDir.empty() && !std::filesystem::is_directory(options.assetsDir))
        stage::log("quorvel: the assets dir %s does not exist; images and sounds will be missing",
                   options.assetsDir.c_str());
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
    if (!options.logFile.empty() && !stage::logsink::setFile(options.logFile)) {
        fprintf(stderr, "quorvel: cannot open the log file %s\n", options.logFile.c_str());
        return 2;
    }
    int code = run(options);
    stage::logsink::setFile("");
    SDL_Quit();
    return code;
}
