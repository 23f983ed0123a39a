/*
 * Copies the app's bundled images folder by folder into ordinary files, then swaps the finished
 * copy into place. The work goes to a sibling folder first: every asset is streamed out and
 * synced, an empty marker file is added last, and only then is the sibling renamed to the final
 * name. The marker alone decides whether a later call has work to do. Each step returns false to
 * stop the ones after it, and the text for the caller travels up through the shared error string.
 */
#include "android/AndroidAssets.h"

#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

const char* const ASSET_FOLDERS[] = {"hd", "sd"};
constexpr std::size_t COPY_BUFFER_BYTES = 64 * 1024;

// AAsset_read gives 0 at the end and a negative number on failure. Both end the loop, so the final
// test on count tells a complete copy from a broken one. The flush must come before fsync, which
// only covers bytes that have left the stdio buffer.
bool writeAsset(AAsset* asset, std::FILE* out) {
    char buffer[COPY_BUFFER_BYTES];
    int count = 0;
    while ((count = AAsset_read(asset, buffer, sizeof(buffer))) > 0) {
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(count), out) !=
            static_cast<std::size_t>(count)) {
            return false;
        }
    }
    // On disk before the marker says the folder is whole.
    return count == 0 && std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
}

bool copyAsset(AAssetManager* manager, const std::string& name, const std::string& target,
               std::string& error) {
    AAsset* asset = AAssetManager_open(manager, name.c_str(), AASSET_MODE_STREAMING);
    if (asset == nullptr) {
        error = "the app holds no asset " + name;
        return false;
    }
    std::FILE* out = std::fopen(target.c_str(), "wb");
    bool written = out != nullptr && writeAsset(asset, out);
    // Taken before the closes below, which may overwrite errno.
    const int cause = errno;
    AAsset_close(asset);
    if (out != nullptr && std::fclose(out) != 0) {
        written = false;
    }
    if (!written) {
        error = "cannot unpack the asset " + name + " to " + target + ": " + std::strerror(cause);
    }
    return written;
}

bool unpackFolder(AAssetManager* manager, const std::string& folder, const std::string& into,
                  std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(into + "/" + folder, failure);
    if (failure) {
        error = "cannot make " + into + "/" + folder + ": " + failure.message();
        return false;
    }
    AAssetDir* listing = AAssetManager_openDir(manager, folder.c_str());
    int files = 0;
    bool whole = listing != nullptr;
    while (whole) {
        const char* name = AAssetDir_getNextFileName(listing);
        if (name == nullptr) {
            break;
        }
        const std::string path = folder + "/" + name;
        whole = copyAsset(manager, path, into + "/" + path, error);
        ++files;
    }
    if (listing != nullptr) {
        AAssetDir_close(listing);
    }
    // A folder without files would otherwise count as a success, since the loop ends at once with
    // whole still true.
    if (whole && files == 0) {
        error = "the app holds no assets in " + folder + "/";
        whole = false;
    }
    return whole;
}

bool writeMarker(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + AndroidAssets::UNPACKED_MARKER;
    std::FILE* marker = std::fopen(path.c_str(), "w");
    if (marker == nullptr || std::fclose(marker) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool AndroidAssets::unpack(JNIEnv* env, jobject assetManager, const std::string& folder,
                           std::string& error) {
    std::error_code failure;
    if (folder.empty()) {
        error = "no folder to unpack the assets into";
        return false;
    }
    if (std::filesystem::exists(folder + "/" + UNPACKED_MARKER, failure)) {
        return true;
    }
    AAssetManager* manager =
        assetManager != nullptr ? AAssetManager_fromJava(env, assetManager) : nullptr;
    if (manager == nullptr) {
        error = "no asset manager to unpack the assets from";
        return false;
    }
    // Unpacked beside the folder and moved in whole, so a crash halfway leaves no half folder.
    const std::string partial = folder + ".partial";
    // An earlier attempt that stopped early leaves its files here, and they must not end up in the
    // new copy. The failure returns below rely on this too, as they do not tidy up.
    std::filesystem::remove_all(partial, failure);
    for (const char* assetFolder : ASSET_FOLDERS) {
        if (!unpackFolder(manager, assetFolder, partial, error)) {
            return false;
        }
    }
    if (!writeMarker(partial, error)) {
        return false;
    }
    // A directory cannot be renamed over one that still has files, so the old folder goes first.
    // It had no marker, or the call would have returned above. The rename overwrites the error
    // code, so the check below is about the rename alone.
    std::filesystem::remove_all(folder, failure);
    std::filesystem::rename(partial, folder, failure);
    if (failure) {
        error = "cannot move the unpacked assets to " + folder + ": " + failure.message();
        return false;
    }
    return true;
}
