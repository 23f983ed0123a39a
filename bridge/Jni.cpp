#include "bridge/Jni.h"

#include <atomic>

#include "engine/base/Log.h"

namespace jni {

namespace {

std::atomic<JavaVM*> registeredVM{nullptr};

// A thread that this code attached to the VM must leave it before it ends: the VM keeps a
// record of every attached thread and will not shut down (or, on Android, aborts) otherwise.
// Threads the VM started itself, or that were attached elsewhere, are left alone.
class AttachedThreadGuard {
public:
    void attachedTo(JavaVM* vm) { attachedVM = vm; }
    ~AttachedThreadGuard() {
        if (attachedVM != nullptr) {
            attachedVM->DetachCurrentThread();
        }
    }

private:
    JavaVM* attachedVM = nullptr;
};

thread_local AttachedThreadGuard attachedThreadGuard;

JNIEnv* attachCallingThread(JavaVM* vm) {
    JNIEnv* env = nullptr;
#ifdef __ANDROID__
    jint status = vm->AttachCurrentThread(&env, nullptr);
#else
    jint status = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (status != JNI_OK || env == nullptr) {
        return nullptr;
    }
    attachedThreadGuard.attachedTo(vm);
    return env;
}

// The env of the calling thread, attaching the thread when needed; on failure `whyNot` says why.
JNIEnv* envOfCallingThread(const char*& whyNot) {
    JavaVM* vm = registeredVM.load();
    if (vm == nullptr) {
        whyNot = "no Java VM registered";
        return nullptr;
    }
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (status != JNI_EDETACHED) {
        whyNot = "the Java VM gave no environment for this thread";
        return nullptr;
    }
    JNIEnv* attached = attachCallingThread(vm);
    if (attached == nullptr) {
        whyNot = "the calling thread could not be attached to the Java VM";
    }
    return attached;
}

// A failed lookup leaves a Java exception (NoClassDefFoundError, NoSuchMethodError) pending;
// any further JNI call with it pending is undefined, so it is dropped here.
void clearPendingException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    }
}

} // namespace

void setJavaVM(JavaVM* vm) {
    registeredVM.store(vm);
}

JavaVM* getJavaVM() {
    return registeredVM.load();
}

bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                         const char* signature) {
    info = StaticMethodInfo{};
    if (className == nullptr || methodName == nullptr || signature == nullptr) {
        engine::logError("JNI: static method lookup without a class, method name or signature");
        return false;
    }
    const char* whyNot = "";
    JNIEnv* env = envOfCallingThread(whyNot);
    if (env == nullptr) {
        // Hosts without a Java layer register no VM; there a lookup is expected to fail.
        const engine::LogLevel level =
            getJavaVM() == nullptr ? engine::LogLevel::Debug : engine::LogLevel::Error;
        engine::logAt(level, "JNI: cannot look up %s.%s%s: %s", className, methodName, signature,
                      whyNot);
        return false;
    }
    jclass classID = env->FindClass(className);
    if (classID == nullptr) {
        clearPendingException(env);
        engine::logError("JNI: class %s not found (looking for %s%s)", className, methodName,
                         signature);
        return false;
    }
    jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
    if (methodID == nullptr) {
        clearPendingException(env);
        env->DeleteLocalRef(classID);
        engine::logError("JNI: static method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = classID;
    info.methodID = methodID;
    return true;
}

} // namespace jni
