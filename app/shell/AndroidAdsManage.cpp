/*
 * Shows or hides the banner by calling a static method of the Java host activity through JNI. Each
 * call looks the method up afresh; a failed lookup is logged and ends the call, and the caller
 * gets no result.
 */
#include "shell/AndroidAdsManage.h"

#include "base/Log.h"
#include "platform/JavaBridge.h"

void AndroidAdsManage::showBanner() {
    stage::StaticMethodInfo info;
    // "()V" stands for no arguments and no return value; name and signature must both match the
    // Java method, or the lookup fails.
    if (!stage::JavaBridge::getStaticMethodInfo(info, stage::JavaBridge::kHostActivity, "showBannerStatic",
                                                "()V")) {
        stage::log("jni:showBannerStatic false");
        return;
    }
    stage::log("jni:showBannerStatic true");
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
}

void AndroidAdsManage::hideBanner() {
    stage::StaticMethodInfo info;
    if (!stage::JavaBridge::getStaticMethodInfo(info, stage::JavaBridge::kHostActivity, "hideBannerStatic",
                                                "()V")) {
        stage::log("jni:hideBannerStatic false");
        return;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
}
