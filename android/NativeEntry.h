#pragma once

// The native entry: called once when the native library is loaded (on Android with the JNI
// environment; other hosts pass null). Creates the application object, which the engine then
// finds as its current application.
extern "C" void rekenNativeEntry(void* jniEnv);
