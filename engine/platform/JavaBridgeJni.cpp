// The JNI backend of the Java bridge: static methods of Java classes, looked up through the VM that
// loaded the native library. Classes are kept as global references once found.
#include <map>
#include <mutex>
#include <string>

#include "base/Log.h"
#include "platform/JavaBridge.h"

namespace stage {
namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

JavaVM* g_vm = nullptr;
std::mutex g_classesMutex;

std::map<std::string, jclass>& classes() {
    static std::map<std::string, jclass> found;
    return found;
}

// A thread the bridge attached must detach before it ends: the VM aborts (Android) or waits for it
// forever at shutdown (desktop JVMs) otherwise.
struct ThreadAttachment {
    bool attached = false;
    ~ThreadAttachment() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// A failed FindClass or GetStaticMethodID leaves an exception pending; any further JNI call with one
// pending is undefined, so it is dropped here and the failure is reported by the return value.
bool dropPendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

jclass cachedClass(const char* name) {
    std::lock_guard<std::mutex> lock(g_classesMutex);
    auto it = classes().find(name);
    return it == classes().end() ? nullptr : it->second;
}

// Not under the lock: loading a class runs its static initialiser, which may call back into the bridge.
jclass findClass(JNIEnv* env, const char* name) {
    if (jclass known = cachedClass(name)) return known;
    jclass local = env->FindClass(name);
    if (dropPendingException(env) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (dropPendingException(env) || !global) return nullptr;
    std::lock_guard<std::mutex> lock(g_classesMutex);
    auto [it, inserted] = classes().emplace(name, global);
    if (!inserted) env->DeleteGlobalRef(global);
    return it->second;
}

}  // namespace

void JavaBridge::setJavaVM(JavaVM* vm) {
    std::lock_guard<std::mutex> lock(g_classesMutex);
    // References from another VM mean nothing to this one.
    if (vm != g_vm) classes().clear();
    g_vm = vm;
}

JavaVM* JavaBridge::javaVM() {
    return g_vm;
}

jint JavaBridge::onLoad(JavaVM* vm) {
    setJavaVM(vm);
    if (JNIEnv* env = currentEnv()) findClass(env, kHostActivity);
    return kJniVersion;
}

JNIEnv* JavaBridge::currentEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = g_vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) {
        log("jni: no environment for this thread (GetEnv %d)", int(state));
        return nullptr;
    }
#if defined(__ANDROID__)
    jint attached = g_vm->AttachCurrentThread(&env, nullptr);
#else
    jint attached = g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK || !env) {
        log("jni: cannot attach this thread to the VM (%d)", int(attached));
        return nullptr;
    }
    t_attachment.attached = true;
    return env;
}

bool JavaBridge::getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = currentEnv();
    if (!env) return false;
    // An exception left by an earlier Java call would make every call below undefined.
    if (dropPendingException(env))
        log("jni: dropped a pending Java exception before looking up %s", methodName);
    jclass cls = findClass(env, className);
    if (!cls) return false;
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (dropPendingException(env) || !method) return false;
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

}  // namespace stage
