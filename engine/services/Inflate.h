#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::inflate {

// The CRC-32 of PNG chunks and zip files (ISO 3309).
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t length);
// The check value of zlib streams (RFC 1950).
std::uint32_t adler32(const std::uint8_t* bytes, std::size_t length);
// Inflates a raw deflate stream (RFC 1951) that must fill out exactly: false when it is damaged,
// ends early or would run past the end. Bytes after the stream's last block are ignored.
bool rawExactly(const std::uint8_t* stream, std::size_t length, std::uint8_t* out,
                std::size_t outSize);

} // namespace engine::inflate
