#pragma once

#include <string>

namespace engine::FileBytes {

// A whole file read in one go into a string of its size (no growing copies): false when it
// cannot be opened or read to its end.
bool read(const std::string& path, std::string& bytes);

} // namespace engine::FileBytes
