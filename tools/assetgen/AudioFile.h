#pragma once

#include <string>
#include <vector>

// Turns samples into file bytes: 16-bit mono WAV directly, MP3 through Debian's lame.
class AudioFile {
public:
    static std::string wavBytes(const std::vector<float>& samples, int sampleRate);
    // Low bitrate mono CBR, no ID3 tag, so the same samples always give the same bytes.
    // Empty on failure (already reported).
    static std::string mp3Bytes(const std::vector<float>& samples, int sampleRate,
                                const std::string& lame);
};
