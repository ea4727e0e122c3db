// The native side of RecordProbe: the microphone's permission through the JNI bridge, as the
// recording asks for it (once) and then looks at it each frame.
#include <jni.h>

#include <thread>

#include "shell/RecordPermission.h"

namespace {

jint code(RecordPermission::State state) {
    switch (state) {
        case RecordPermission::State::Granted:
            return 1;
        case RecordPermission::State::Refused:
            return -1;
        case RecordPermission::State::Asking:
            break;
    }
    return 0;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_org_quorvel_tingli_jnitest_RecordProbe_request(JNIEnv*, jclass) {
    return code(RecordPermission::request());
}

JNIEXPORT jint JNICALL Java_org_quorvel_tingli_jnitest_RecordProbe_state(JNIEnv*, jclass) {
    return code(RecordPermission::state());
}

JNIEXPORT jint JNICALL Java_org_quorvel_tingli_jnitest_RecordProbe_stateOnNativeThread(JNIEnv*, jclass) {
    jint out = 0;
    std::thread([&out] { out = code(RecordPermission::state()); }).join();
    return out;
}

}  // extern "C"
