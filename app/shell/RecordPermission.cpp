/*
 * Asks the host activity over JNI about the microphone and turns its number into a state; the
 * request reads the state first and asks only while the answer is open.
 */
#include "shell/RecordPermission.h"

#include "base/Log.h"
#include "platform/JavaBridge.h"

namespace {

// The host's answer: 1 granted, 0 not answered yet, -1 refused.
RecordPermission::State fromHost(int answer) {
    if (answer > 0) return RecordPermission::State::Granted;
    return answer < 0 ? RecordPermission::State::Refused : RecordPermission::State::Asking;
}

}  // namespace

RecordPermission::State RecordPermission::state() {
    stage::StaticMethodInfo info;
    // A failed lookup counts as granted, so request() then returns at its first check.
    if (!stage::JavaBridge::getStaticMethodInfo(info, stage::JavaBridge::kHostActivity,
                                                "recordPermissionStatic", "()I"))
        return State::Granted;
    return fromHost(static_cast<int>(info.env->CallStaticIntMethod(info.classID, info.methodID)));
}

RecordPermission::State RecordPermission::request() {
    State now = state();
    if (now != State::Asking) return now;
    stage::StaticMethodInfo info;
    if (!stage::JavaBridge::getStaticMethodInfo(info, stage::JavaBridge::kHostActivity,
                                                "requestRecordPermissionStatic", "()V")) {
        stage::log("jni:requestRecordPermissionStatic false");
        return State::Refused;
    }
    stage::log("record permission: asking the student");
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    // The asking call returns nothing, so the state is read again; it stays Asking until the host
    // has an answer.
    return state();
}
