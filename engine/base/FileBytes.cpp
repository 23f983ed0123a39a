#include "engine/base/FileBytes.h"

#include <sys/stat.h>

#include <cstdio>

namespace engine::FileBytes {

bool read(const std::string& path, std::string& bytes) {
    bytes.clear();
    // C's files, not streams: a stream's first use on a thread costs more than reading an image.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // Only a plain file has a size to read at once.
    struct stat status {};
    bool whole = ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    if (whole) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!whole) {
        bytes.clear();
    }
    return whole;
}

} // namespace engine::FileBytes
