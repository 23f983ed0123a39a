#pragma once

// The native entry: called once per process, by the Android library's load hook with the JNI
// environment, or by the start-up on hosts without one (with null). Creates the application
// object, which the engine then finds as its current application.
extern "C" void rekenNativeEntry(void* jniEnv);
