// The Android host: SDL's Java glue loads libmain.so and runs SDL_main on SDL's thread once the
// surface exists. It finds the files and the screen, starts the app through the native start hook
// and hands the rest to the engine runner, with the view made from the surface and SDL's events.
#include <SDL.h>
#include <jni.h>

#include <string>

#include "base/Log.h"
#include "main/NativeEntry.h"
#include "platform/JavaBridge.h"
#include "runner/EventPump.h"
#include "runner/Runner.h"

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

// The device's frame size: the surface SDL was given, in pixels.
void useScreenAsFrame(stage::RunnerOptions& options) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        options.width = mode.w;
        options.height = mode.h;
    } else {
        stage::log("android: no display mode (%s); using the default frame", SDL_GetError());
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
    // Left to the system, the back key would close the activity mid-test and lose typed answers;
    // trapped, it reaches the event queue, where nothing gives it an effect.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        stage::log("android: SDL_Init failed (%s)", SDL_GetError());
        return 1;
    }
    const char* internal = SDL_AndroidGetInternalStoragePath();
    std::string filesDir = internal ? internal : ".";
    stage::RunnerOptions options{
        .assetsDir = preparedAssetsDir(filesDir),
        .dataDir = filesDir + "/data",
        .hostView = true,
    };
    useScreenAsFrame(options);
    int code = 1;
    {
        stage::Runner runner(options);
        quorvel_native_start();
        if (runner.launch()) {
            stage::EventPump pump;
            runner.run(pump);
            code = 0;
        }
    }
    SDL_Quit();
    return code;
}
