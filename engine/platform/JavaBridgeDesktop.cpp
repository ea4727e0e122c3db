/*
 * Keeps host methods in a process-wide map and runs them in place of Java. A caller fills a
 * StaticMethodInfo through getStaticMethodInfo, then hands its class and method to the env's call
 * functions. The method handle points at an object the map owns, so registering the same key again
 * or clearing the registry ends it.
 */
#include <map>
#include <memory>
#include <tuple>

#include "platform/JavaBridge.h"

namespace stage {

struct DesktopMethod {
    std::function<void()> body;
    std::function<int()> intBody;
};

namespace {
using Key = std::tuple<std::string, std::string, std::string>;
// Built on first use, so registering from another file's static initialiser works.
std::map<Key, std::unique_ptr<DesktopMethod>>& registry() {
    static std::map<Key, std::unique_ptr<DesktopMethod>> methods;
    return methods;
}
JavaEnv g_env;
}  // namespace

void JavaEnv::CallStaticVoidMethod(JavaClass, JavaMethod method) {
    if (method && method->body) method->body();
}

int JavaEnv::CallStaticIntMethod(JavaClass, JavaMethod method) {
    if (!method) return 0;
    if (method->intBody) return method->intBody();
    if (method->body) method->body();
    return 0;
}

bool JavaBridge::getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    if (!className || !methodName || !signature) return false;
    // The signature is part of the key: a method registered as "()V" is not found as "()I".
    auto it = registry().find(Key(className, methodName, signature));
    if (it == registry().end()) return false;
    info.env = &g_env;
    // The key's address stands for the class, so two methods of one class get different values;
    // the call functions ignore it.
    info.classID = &it->first;
    info.methodID = it->second.get();
    return true;
}

void JavaBridge::registerStaticMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature, std::function<void()> body) {
    registry()[Key(className, methodName, signature)] =
        std::make_unique<DesktopMethod>(DesktopMethod{std::move(body), nullptr});
}

void JavaBridge::registerStaticIntMethod(const std::string& className, const std::string& methodName,
                                         const std::string& signature, std::function<int()> body) {
    registry()[Key(className, methodName, signature)] =
        std::make_unique<DesktopMethod>(DesktopMethod{nullptr, std::move(body)});
}

void JavaBridge::clearRegistry() {
    registry().clear();
}

}  // namespace stage
