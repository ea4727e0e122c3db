// Log lines handed back to the Java side of the JNI tests as a String[].
#pragma once
#include <jni.h>

#include <string>
#include <vector>

inline jobjectArray toJavaStrings(JNIEnv* env, const std::vector<std::string>& lines) {
    jclass stringClass = env->FindClass("java/lang/String");
    if (!stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(jsize(lines.size()), stringClass, nullptr);
    for (size_t i = 0; array && i < lines.size(); ++i) {
        jstring line = env->NewStringUTF(lines[i].c_str());
        env->SetObjectArrayElement(array, jsize(i), line);
        env->DeleteLocalRef(line);
    }
    return array;
}
