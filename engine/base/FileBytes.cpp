#include "engine/base/FileBytes.h"

#include <filesystem>
#include <fstream>

namespace engine::FileBytes {

bool read(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Only a plain file has a size to read at once (a folder's seek end means nothing).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace engine::FileBytes
