#include "runner/Runner.h"

#include <SDL.h>

#include "base/Clock.h"
#include "base/Log.h"
#include "input/Touch.h"
#include "platform/Application.h"
#include "platform/AudioCapture.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/SettingsStore.h"
#include "platform/View.h"
#include "render/FontLocator.h"
#include "scene/Director.h"
#include "scene/TextureCache.h"

namespace stage {
namespace {

// The attributes only bind a GL surface made after them, which exists only where the platform's
// video is up before the view is made (the Android glue).
void applyGLContextAttrs() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    GLContextAttrs attrs = View::glContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
}

// The longest sleep of an idle loop: every change comes with an event or from a frame that had
// work, so this only bounds how long a change that came otherwise could wait to be seen.
constexpr int kIdleWaitMs = 1000;

}  // namespace

Runner::Runner(const RunnerOptions& options) : options_(options) {
    FileUtils::getInstance()->setAssetsDir(options_.assetsDir);
    FileUtils::getInstance()->setWritablePath(options_.dataDir);
    std::string writable = FileUtils::getInstance()->getWritablePath();
    // In a folder of its own, made now: a file appearing later would change the data dir's time,
    // which the database's copy step watches.
    fonts::FontLocator::setCacheFile(writable.empty() ? "" : writable + "cache/fonts.cache");
    // The store follows the writable dir; forget any copy a previous run loaded.
    SettingsStore::getInstance()->setPath("");

    View::setDefaultHeadless(options_.headless);
    View::setDefaultFrameSize(options_.width, options_.height);
    clock::useVirtual(options_.headless);
    AudioEngine::getInstance()->init(options_.headless);
    AudioCapture::getInstance()->init(options_.headless);
}

Runner::~Runner() {
    TextInput& input = *TextInput::getInstance();
    if (input.focused()) input.blur(input.focused());
    EventDispatcher::getInstance()->resetClaims();
    Director::getInstance()->reset();
    TextureCache::getInstance()->removeAll();
    AudioCapture::getInstance()->shutdown();
    AudioEngine::getInstance()->shutdown();
    clock::useVirtual(false);
    SettingsStore::getInstance()->setPath("");
}

bool Runner::launch() {
    Application* app = Application::getInstance();
    if (!app) {
        log("runner: no application object to launch");
        return false;
    }
    app->initGLContextAttrs();
    applyGLContextAttrs();
    Director* director = Director::getInstance();
    if (options_.hostView) director->setOpenGLView(View::create("My Game"));
    app->applicationDidFinishLaunching();
    if (clock::isVirtual()) clock::advance(director->getAnimationInterval());
    director->mainLoop();
    return true;
}

bool Runner::step(EventSource& events) {
    if (!events.poll()) return false;
    events.syncTextInput();
    Director::getInstance()->mainLoop();
    return true;
}

void Runner::run(EventSource& events) {
    Director* director = Director::getInstance();
    const double frequency = double(SDL_GetPerformanceFrequency());
    double next = double(SDL_GetPerformanceCounter());
    while (step(events)) {
        if (!director->hasWork()) {
            events.waitForEvent(kIdleWaitMs);
            director->skipFrameTime();
            next = double(SDL_GetPerformanceCounter());
            continue;
        }
        double now = double(SDL_GetPerformanceCounter());
        next += director->getAnimationInterval() * frequency;
        if (next > now)
            SDL_Delay(Uint32((next - now) * 1000.0 / frequency));
        else if (now - next > frequency / 4)
            next = now;
    }
}

}  // namespace stage
