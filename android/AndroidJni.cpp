// The Java side's way in: the load hook and the native methods of the activity's class, whose
// JNI names come from REKEN_JNI_CLASS (the mangled class path, set by the build).
#include <jni.h>

#include <string>

#include "android/AndroidHost.h"
#include "bridge/Jni.h"
#include "engine/base/Log.h"
#include "game/NativeEntry.h"

#ifdef __ANDROID__
#include <android/log.h>

#include "android/AndroidAssets.h"
#else
#include <cstdio>
#include <cstdlib>

#include "host/LogOutput.h"
#endif

#ifndef REKEN_JNI_CLASS
#error "REKEN_JNI_CLASS (Java_ and the mangled class path) is set by the build"
#endif
#define REKEN_JNI_JOIN(prefix, name) prefix##_##name
#define REKEN_JNI_NAME(prefix, name) REKEN_JNI_JOIN(prefix, name)
#define REKEN_JNI(name) REKEN_JNI_NAME(REKEN_JNI_CLASS, name)

namespace {

// One game per process, as the library is loaded once. Never destroyed, like the application
// object: at the process's end the engine's singletons it uses may already be gone.
AndroidHost& host() {
    static AndroidHost* const theHost = new AndroidHost();
    return *theHost;
}

std::string toString(JNIEnv* env, jstring text) {
    if (text == nullptr) {
        return {};
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) {
        return {}; // out of memory; the VM has an exception pending for the caller
    }
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

engine::Size sizeOf(jint width, jint height) {
    return {static_cast<float>(width), static_cast<float>(height)};
}

engine::Vec2 pixelOf(jfloat x, jfloat y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

#ifdef __ANDROID__
int logPriority(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Error:
        return ANDROID_LOG_ERROR;
    case engine::LogLevel::Warning:
        return ANDROID_LOG_WARN;
    case engine::LogLevel::Info:
        return ANDROID_LOG_INFO;
    case engine::LogLevel::Debug:
        break;
    }
    return ANDROID_LOG_DEBUG;
}

void openLog() {
    engine::setLogSink([](engine::LogLevel level, const std::string& line) {
        __android_log_write(logPriority(level), "rekeneiland", line.c_str());
    });
}

// The APK's assets, unpacked into the folder the activity named (once per app version).
bool findAssets(JNIEnv* env, jobject assetManager, AndroidSetup& setup, std::string& error) {
    return AndroidAssets::unpack(env, assetManager, setup.assetsFolder, error);
}
#else
// The engine's sink; REKEN_LOG names a file that gets every line ("-": standard error), as the
// other hosts' --log does.
void openLog() {
    static LogOutput* const output = new LogOutput("libreken"); // for the whole process
    const char* file = std::getenv("REKEN_LOG");
    std::string error;
    if (!output->open(file != nullptr ? file : "", error)) {
        std::fprintf(stderr, "libreken: %s\n", error.c_str());
    }
}

// Without an APK the activity names the assets folder itself.
bool findAssets(JNIEnv*, jobject, AndroidSetup&, std::string&) {
    return true;
}
#endif

} // namespace

// Loading the library registers the VM the bridge calls Java through and calls the native
// entry, which creates the application; the game starts when the first surface exists.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) {
        return JNI_ERR;
    }
    openLog();
    jni::setJavaVM(vm);
    rekenNativeEntry(env);
    return JNI_VERSION_1_6;
}

// Null when the game runs, else the one line that says why not.
extern "C" JNIEXPORT jstring JNICALL
REKEN_JNI(nativeSurfaceCreated)(JNIEnv* env, jclass, jint width, jint height, jobject assetManager,
                                jstring assetsFolder, jstring dataFolder, jstring languageCode) {
    AndroidSetup setup;
    setup.assetsFolder = toString(env, assetsFolder);
    setup.dataFolder = toString(env, dataFolder);
    setup.languageCode = toString(env, languageCode);
    if (env->ExceptionCheck()) {
        return nullptr; // a string could not be read; the Java side gets the exception
    }
    std::string error;
    const bool ready = (host().isStarted() || findAssets(env, assetManager, setup, error)) &&
                       host().surfaceCreated(sizeOf(width, height), setup, error);
    if (ready) {
        return nullptr;
    }
    engine::logError("Android: %s", error.c_str());
    return env->NewStringUTF(error.c_str());
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeSurfaceChanged)(JNIEnv*, jclass, jint width,
                                                                  jint height) {
    host().surfaceChanged(sizeOf(width, height));
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeDrawFrame)(JNIEnv*, jclass) {
    host().drawFrame();
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeTouchDown)(JNIEnv*, jclass, jint id, jfloat x,
                                                             jfloat y) {
    host().touchDown(id, pixelOf(x, y));
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeTouchMove)(JNIEnv*, jclass, jint id, jfloat x,
                                                             jfloat y) {
    host().touchMove(id, pixelOf(x, y));
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeTouchUp)(JNIEnv*, jclass, jint id, jfloat x,
                                                           jfloat y) {
    host().touchUp(id, pixelOf(x, y));
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeTouchCancel)(JNIEnv*, jclass, jint id, jfloat x,
                                                               jfloat y) {
    host().touchCancel(id, pixelOf(x, y));
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativePause)(JNIEnv*, jclass) {
    host().pause();
}

extern "C" JNIEXPORT void JNICALL REKEN_JNI(nativeResume)(JNIEnv*, jclass) {
    host().resume();
}

extern "C" JNIEXPORT jboolean JNICALL REKEN_JNI(nativeBackPressed)(JNIEnv*, jclass) {
    return host().backPressed() ? JNI_TRUE : JNI_FALSE;
}
