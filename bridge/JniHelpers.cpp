#include "bridge/JniHelpers.h"

#include "bridge/Jni.h"
#include "engine/base/Log.h"

namespace {

// Java cannot be given a missing text, and NewStringUTF(nullptr) is undefined.
bool hasText(const char* methodName, const char* classPath, const char* text) {
    if (text != nullptr) {
        return true;
    }
    engine::logError("JniHelpers: %s.%s skipped, no text given",
                     classPath != nullptr ? classPath : "(null)",
                     methodName != nullptr ? methodName : "(null)");
    return false;
}

// The Java string of `text`, or null (with any pending exception dropped) when the VM cannot
// make one; a call must not be made with an exception pending.
jstring makeJavaString(const jni::StaticMethodInfo& info, const char* methodName,
                       const char* text) {
    jstring string = info.env->NewStringUTF(text);
    if (string == nullptr) {
        if (info.env->ExceptionCheck()) {
            info.env->ExceptionClear();
        }
        engine::logError("JniHelpers: %s skipped, no Java string could be made", methodName);
    }
    return string;
}

} // namespace

void JniHelpers::jniCommonVoidCall(const char* methodName, const char* classPath) {
    jni::StaticMethodInfo info;
    if (!jni::getStaticMethodInfo(info, classPath, methodName, "()V")) {
        return;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    info.env->DeleteLocalRef(info.classID);
}

void JniHelpers::jniCommonVoidCall(const char* methodName, const char* classPath,
                                   const char* text) {
    if (!hasText(methodName, classPath, text)) {
        return;
    }
    jni::StaticMethodInfo info;
    if (!jni::getStaticMethodInfo(info, classPath, methodName, "(Ljava/lang/String;)V")) {
        return;
    }
    jstring string = makeJavaString(info, methodName, text);
    if (string != nullptr) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID, string);
        info.env->DeleteLocalRef(string);
    }
    info.env->DeleteLocalRef(info.classID);
}

void JniHelpers::jniCommonVoidCall(const char* methodName, const char* classPath, const char* text,
                                   long value) {
    if (!hasText(methodName, classPath, text)) {
        return;
    }
    jni::StaticMethodInfo info;
    if (!jni::getStaticMethodInfo(info, classPath, methodName, "(Ljava/lang/String;J)V")) {
        return;
    }
    jstring string = makeJavaString(info, methodName, text);
    if (string != nullptr) {
        // Converting a signed long to the signed 64-bit jlong keeps its value, so a negative
        // score arrives sign-extended also where long is 32 bits wide.
        info.env->CallStaticVoidMethod(info.classID, info.methodID, string,
                                       static_cast<jlong>(value));
        info.env->DeleteLocalRef(string);
    }
    info.env->DeleteLocalRef(info.classID);
}
