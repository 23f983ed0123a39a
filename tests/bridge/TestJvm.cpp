/*
 * Starts a Java VM inside the test process and reads back what the recording Java class noted
 * about calls made to it. The first use of env() or vm() creates the VM, and later uses share it
 * through one static. Both readers look the recorder class up again, call a static Java method on
 * it and check for a pending exception before they hand back plain C++ values.
 */
#include "tests/bridge/TestJvm.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "bridge/BridgeClassPath.h"
#include "bridge/Jni.h"

namespace {

struct Vm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
};

Vm startVm() {
    // The option below holds a bare pointer into this string, so the string must stay alive and
    // unchanged until JNI_CreateJavaVM returns.
    std::string classPath = std::string("-Djava.class.path=") + TEST_JAVA_CLASS_DIR;
    JavaVMOption options[3] = {};
    options[0].optionString = classPath.data();
    // -Xrs makes the VM use fewer operating system signals, which leaves them to the test process.
    options[1].optionString = const_cast<char*>("-Xrs");
    // Misuse of JNI (a call with an exception pending, wrong argument types) becomes fatal.
    options[2].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = 3;
    args.options = options;
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    Vm started;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&started.vm, &env, &args) != JNI_OK) {
        ADD_FAILURE() << "the Java VM did not start";
        std::abort();
    }
    started.env = static_cast<JNIEnv*>(env);
    jni::setJavaVM(started.vm);
    return started;
}

const Vm& theVm() {
    // A function-local static is initialised once, on the first call. The stored env belongs to
    // the thread that made that call, and JNI forbids its use on another thread.
    static const Vm vm = startVm();
    return vm;
}

// Every read-back first makes sure the bridge left no Java exception pending (checking also
// satisfies the VM's JNI checker before the next call).
void expectNoPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "a Java exception was left pending";
    }
}

jclass recorderClass(JNIEnv* env) {
    expectNoPendingException(env);
    // With no Java caller on the stack, FindClass uses the system class loader, which searches the
    // class path given in startVm.
    jclass recorder = env->FindClass(BRIDGE_CLASS_PATH);
    if (recorder == nullptr) {
        env->ExceptionDescribe();
        ADD_FAILURE() << "recording class " << BRIDGE_CLASS_PATH << " not on the class path";
    }
    return recorder;
}

std::string toString(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    // The copy must be made before the release, after which chars may no longer be read.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

} // namespace

namespace TestJvm {

JNIEnv* env() {
    return theVm().env;
}

JavaVM* vm() {
    return theVm().vm;
}

std::vector<std::string> takeJavaCalls() {
    JNIEnv* jni = env();
    std::vector<std::string> calls;
    jclass recorder = recorderClass(jni);
    if (recorder == nullptr) {
        return calls;
    }
    jmethodID take = jni->GetStaticMethodID(recorder, "takeCalls", "()[Ljava/lang/String;");
    auto taken = static_cast<jobjectArray>(jni->CallStaticObjectMethod(recorder, take));
    expectNoPendingException(jni);
    for (jsize i = 0; i < jni->GetArrayLength(taken); ++i) {
        auto call = static_cast<jstring>(jni->GetObjectArrayElement(taken, i));
        calls.push_back(toString(jni, call));
        // No Java frame returns here to free local references, so each element is dropped at once
        // instead of piling up over a long list.
        jni->DeleteLocalRef(call);
    }
    jni->DeleteLocalRef(taken);
    jni->DeleteLocalRef(recorder);
    return calls;
}

bool lastCallerAlive() {
    JNIEnv* jni = env();
    jclass recorder = recorderClass(jni);
    if (recorder == nullptr) {
        return false;
    }
    jmethodID alive = jni->GetStaticMethodID(recorder, "lastCallerAlive", "()Z");
    bool result = jni->CallStaticBooleanMethod(recorder, alive) == JNI_TRUE;
    expectNoPendingException(jni);
    jni->DeleteLocalRef(recorder);
    return result;
}

} // namespace TestJvm
