#include "android/NativeEntry.h"

#include <new>

#include "engine/base/Log.h"
#include "game/RekenApp.h"

#ifdef __ANDROID__
#include <jni.h>

#include "engine/services/Jni.h"

// The library's load hook registers the VM through which the bridge calls Java.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::jni::setJavaVM(vm);
    return JNI_VERSION_1_4;
}
#endif

extern "C" void rekenNativeEntry(void*) {
    engine::androidLog(engine::ANDROID_LOG_DEBUG_LEVEL, "main",
                       "rekenNativeEntry: creating the application");
    // Lives for the whole process; the engine reaches it through Application::current().
    new (std::nothrow) RekenApp();
}
