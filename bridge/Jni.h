#pragma once

#include <jni.h>

// The lookup of static Java methods the bridge calls through.
namespace jni {

struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

// The VM whose threads make the calls: registered by the native library's load hook, or by a test.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// Finds the calling thread's env, the class (slash-separated path) and the static method.
// On failure logs why, clears any pending Java exception and returns false.
bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                         const char* signature);

} // namespace jni
