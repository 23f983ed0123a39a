#pragma once

#include <jni.h>

#include <string>
#include <vector>

// The one Java VM of a test program, started on first use with the recording bridge class on its
// class path and registered with the engine. It lives until the program ends.
namespace TestJvm {

// The env of the calling (main) thread; starts the VM when needed.
JNIEnv* env();
JavaVM* vm();

// The calls the recording bridge class received since the last take, oldest first, as
// "method(arguments)".
std::vector<std::string> takeJavaCalls();

// Whether the thread that made the latest recorded call is still alive on the Java side.
bool lastCallerAlive();

} // namespace TestJvm
