#pragma once

#include <jni.h>

#include <string>

// The game's assets on a device: the engine reads them as files, so the APK's hd/ and sd/ are
// unpacked from the asset manager into a folder of the app's own. The activity puts the app's
// version into the folder's name, so an update unpacks afresh; a folder holding the marker of a
// whole unpacking is used as it is.
class AndroidAssets {
public:
    static constexpr const char* UNPACKED_MARKER = ".unpacked";

    // False with one line when the folder cannot be made whole.
    static bool unpack(JNIEnv* env, jobject assetManager, const std::string& folder,
                       std::string& error);
};
