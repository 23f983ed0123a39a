#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes straight RGBA rows from the top as a PNG file (through OutputFile's rules).
class PngWriter {
public:
    static bool write(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba, std::string& error);
    // The PNG bytes, or empty when there is nothing to encode.
    static std::string encode(int width, int height, const std::vector<std::uint8_t>& rgba);
};
