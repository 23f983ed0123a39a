#pragma once

// The app's Java bridge class. The build passes the configured value as REKEN_BRIDGE_CLASS_PATH
// (the CMake cache variable BRIDGE_CLASS_PATH, see bridge/CMakeLists.txt); the value below serves
// a translation unit built without it and matches the build's default.

#ifndef REKEN_BRIDGE_CLASS_PATH
#define REKEN_BRIDGE_CLASS_PATH "nl/rekeneiland/app/NativeUtils"
#endif

// JNI class path (slash-separated) of the app's Java bridge class.
inline constexpr const char* BRIDGE_CLASS_PATH = REKEN_BRIDGE_CLASS_PATH;
