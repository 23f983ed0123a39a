// The GL part of the activity for the JVM harness: a GL surface view makes a context current on
// its GL thread before it calls the game; here an offscreen EGL context stands in for it.
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "offscreen/OffscreenGL.h"

namespace {

// Kept to the process's end, as a view's context would be: nothing is torn down at exit.
std::unique_ptr<OffscreenGL>& context() {
    static auto* const current = new std::unique_ptr<OffscreenGL>();
    return *current;
}

} // namespace

// A new context, current on the calling thread (the one before is gone with all it held):
// null, or why there is none.
extern "C" JNIEXPORT jstring JNICALL Java_harness_HarnessGL_makeCurrent(JNIEnv* env, jclass,
                                                                        jint width, jint height) {
    context().reset();
    auto made = std::make_unique<OffscreenGL>();
    std::string error;
    if (!made->init(width, height, error)) {
        return env->NewStringUTF(error.c_str());
    }
    context() = std::move(made);
    return nullptr;
}

// The pixels of the surface that are not black, as the game drew them.
extern "C" JNIEXPORT jint JNICALL Java_harness_HarnessGL_litPixels(JNIEnv*, jclass) {
    if (context() == nullptr) {
        return 0;
    }
    const std::vector<std::uint8_t> rgba = context()->readPixels();
    jint lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (std::max({rgba[i], rgba[i + 1], rgba[i + 2]}) > 16) {
            ++lit;
        }
    }
    return lit;
}
