// The native side of BannerProbe: the banner bridge's operations, each returning the engine log
// lines it wrote, so the JVM test sees what a device's log would show.
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "JavaStrings.h"
#include "base/Log.h"
#include "platform/JavaBridge.h"
#include "shell/AndroidAdsManage.h"

namespace {

template <typename Call>
jobjectArray logOf(JNIEnv* env, Call call) {
    stage::LogCapture capture;
    call();
    // A pending exception is the result the Java side must see; no further JNI calls until it is thrown.
    if (env->ExceptionCheck()) return nullptr;
    return toJavaStrings(env, capture.lines());
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    stage::logsink::setQuiet(true);
    return stage::JavaBridge::onLoad(vm);
}

JNIEXPORT jobjectArray JNICALL Java_org_quorvel_tingli_jnitest_BannerProbe_showBanner(JNIEnv* env, jclass) {
    return logOf(env, AndroidAdsManage::showBanner);
}

JNIEXPORT jobjectArray JNICALL Java_org_quorvel_tingli_jnitest_BannerProbe_hideBanner(JNIEnv* env, jclass) {
    return logOf(env, AndroidAdsManage::hideBanner);
}

JNIEXPORT jobjectArray JNICALL
Java_org_quorvel_tingli_jnitest_BannerProbe_showBannerOnNativeThread(JNIEnv* env, jclass) {
    return logOf(env, [] { std::thread(AndroidAdsManage::showBanner).join(); });
}

}  // extern "C"
