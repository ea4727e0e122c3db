// The Android host: SDL's Java glue loads libmain.so and runs SDL_main on SDL's thread once the
// surface exists. It prepares the files, starts the app through the native start hook, makes the
// view and runs the frame loop until the activity goes away.
#include <SDL.h>
#include <jni.h>

#include <string>

#include "EventPump.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/JavaBridge.h"
#include "scene/Director.h"

extern "C" void quorvel_native_start();

namespace {

// The APK's assets are not files; the host activity copies them into its files dir and says where.
std::string preparedAssetsDir(const std::string& internal) {
    std::string fallback = internal + "/assets";
    stage::StaticMethodInfo info;
    if (!stage::JavaBridge::getStaticMethodInfo(info, stage::JavaBridge::kHostActivity, "prepareAssets",
                                                "()Ljava/lang/String;")) {
        stage::log("android: the host activity cannot unpack the assets; looking in %s", fallback.c_str());
        return fallback;
    }
    auto dir = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    if (info.env->ExceptionCheck()) info.env->ExceptionClear();
    if (!dir) {
        stage::log("android: the packaged assets were not unpacked; looking in %s", fallback.c_str());
        return fallback;
    }
    const char* chars = info.env->GetStringUTFChars(dir, nullptr);
    std::string path = chars ? chars : fallback;
    if (chars) info.env->ReleaseStringUTFChars(dir, chars);
    info.env->DeleteLocalRef(dir);
    return path;
}

void applyGLContextAttrs() {
    stage::GLContextAttrs attrs = stage::View::glContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
}

// The device's frame size: the surface SDL was given, in pixels.
void useScreenAsFrame() {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0)
        stage::View::setDefaultFrameSize(mode.w, mode.h);
    else
        stage::log("android: no display mode (%s); using the default frame", SDL_GetError());
}

// Frames at the director's animation interval; while the frame loop is stopped, events only.
void runFrames() {
    stage::Director* director = stage::Director::getInstance();
    host::EventPump pump;
    Uint64 next = SDL_GetTicks64();
    while (pump.poll()) {
        pump.syncTextInput();
        director->mainLoop();
        if (!director->isAnimating()) {
            pump.waitForEvent(100);
            next = SDL_GetTicks64();
            continue;
        }
        next += Uint64(director->getAnimationInterval() * 1000.0);
        Uint64 now = SDL_GetTicks64();
        if (next > now)
            SDL_Delay(Uint32(next - now));
        else
            next = now;
    }
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    return stage::JavaBridge::onLoad(vm);
}

extern "C" DECLSPEC int SDL_main(int, char*[]) {
    // Touches arrive as the left mouse button in window pixels: one finger at a time, as the
    // engine's listeners expect, through the same event path as the desktop window.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        stage::log("android: SDL_Init failed (%s)", SDL_GetError());
        return 1;
    }
    const char* internal = SDL_AndroidGetInternalStoragePath();
    std::string filesDir = internal ? internal : ".";
    stage::FileUtils::instance().setAssetsDir(preparedAssetsDir(filesDir));
    stage::FileUtils::instance().setWritablePath(filesDir + "/data");
    stage::AudioEngine::instance().init(false);

    quorvel_native_start();
    stage::Application* app = stage::Application::getInstance();
    if (!app) {
        stage::log("android: the start hook made no application object");
        SDL_Quit();
        return 1;
    }
    app->initGLContextAttrs();
    applyGLContextAttrs();
    useScreenAsFrame();
    stage::Director* director = stage::Director::getInstance();
    director->setOpenGLView(stage::View::create("My Game"));
    app->applicationDidFinishLaunching();

    runFrames();

    director->reset();
    stage::AudioEngine::instance().shutdown();
    SDL_Quit();
    return 0;
}
