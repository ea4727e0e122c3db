// Reaches static methods of the Java host activity. On Android (and in JVM tests) this goes through JNI;
// on the desktop a registry of host methods stands in for the Java side.
#pragma once
#include <functional>
#include <string>

#if defined(STAGE_JNI)
#include <jni.h>
#endif

namespace stage {

#if defined(STAGE_JNI)
using JavaEnv = JNIEnv;
using JavaClass = jclass;
using JavaMethod = jmethodID;
#else
struct DesktopMethod;
using JavaClass = const void*;
using JavaMethod = const DesktopMethod*;
// The desktop "environment": calls a registered host method.
class JavaEnv {
public:
    void CallStaticVoidMethod(JavaClass cls, JavaMethod method);
    // 0 for a method registered without a result.
    int CallStaticIntMethod(JavaClass cls, JavaMethod method);
};
#endif

struct StaticMethodInfo {
    JavaEnv* env = nullptr;
    JavaClass classID{};
    JavaMethod methodID{};
};

class JavaBridge {
public:
    // The host activity class that owns the app's static methods (JNI notation).
    static constexpr const char* kHostActivity = "org/quorvel/tingli/HostActivity";

    // Fills `info` and returns true when the class has a static method of that name and signature.
    static bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

#if defined(STAGE_JNI)
    // Set once by the native library's JNI_OnLoad (or the host glue).
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // For the native library's JNI_OnLoad: keeps the VM and resolves the host activity class while the
    // loading class loader is in reach (a native thread's FindClass sees only the system classes).
    // Returns the JNI version the library needs.
    static jint onLoad(JavaVM* vm);
    // The calling thread's environment; a native thread is attached on first use and detached again
    // when it ends. Null without a VM.
    static JNIEnv* currentEnv();
#else
    // Desktop hosts register what their "activity" offers; tests build hosts with or without methods.
    static void registerStaticMethod(const std::string& className, const std::string& methodName,
                                     const std::string& signature, std::function<void()> body);
    // A method with an int result ("()I").
    static void registerStaticIntMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature, std::function<int()> body);
    static void clearRegistry();
#endif
};

}  // namespace stage
