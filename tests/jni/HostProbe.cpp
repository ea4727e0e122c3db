// Runs the Android host's SDL_main inside a JVM on the desktop SDL (dummy video and audio): the files
// dir comes from Java, and a chain of deferred steps plays background, foreground and quit, one frame
// each, logging what the director did so the Java side can check it.
#include <SDL.h>
#include <jni.h>

#include <string>

#include "AndroidHostShim.h"
#include "JavaStrings.h"
#include "base/Log.h"
#include "scene/Director.h"

extern "C" DECLSPEC int SDL_main(int argc, char* argv[]);

namespace {

std::string g_filesDir;

void pushEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

void logAnimating(const char* when) {
    stage::log("probe: %s, frame loop %s", when,
               stage::Director::getInstance()->isAnimating() ? "running" : "stopped");
}

void playLifecycle() {
    stage::Director* director = stage::Director::getInstance();
    stage::log("probe: back key %s", SDL_GetHintBoolean(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, SDL_FALSE)
                                         ? "trapped"
                                         : "left to the system");
    logAnimating("first frame");
    pushEvent(SDL_APP_WILLENTERBACKGROUND);
    director->defer([director] {
        logAnimating("in the background");
        pushEvent(SDL_APP_DIDENTERFOREGROUND);
        director->defer([] {
            logAnimating("back in the foreground");
            pushEvent(SDL_QUIT);
        });
    });
}

}  // namespace

extern "C" {

const char* SDL_AndroidGetInternalStoragePath(void) {
    return g_filesDir.c_str();
}

JNIEXPORT jobjectArray JNICALL Java_org_quorvel_tingli_jnitest_HostProbe_runMain(JNIEnv* env, jclass,
                                                                                 jstring filesDir) {
    const char* chars = env->GetStringUTFChars(filesDir, nullptr);
    if (!chars) return nullptr;
    g_filesDir = chars;
    env->ReleaseStringUTFChars(filesDir, chars);

    stage::LogCapture capture;
    stage::Director::getInstance()->defer(playLifecycle);
    int code = SDL_main(0, nullptr);
    stage::log("probe: SDL_main returned %d", code);
    if (env->ExceptionCheck()) return nullptr;
    return toJavaStrings(env, capture.lines());
}

}  // extern "C"
