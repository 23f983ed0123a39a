/*
 * Builds a 16-bit mono WAV in memory and, for MP3, hands it to the lame program through files in a
 * temporary folder. mp3Bytes() writes the WAV, waits for the encoder, reads its output and removes
 * the folder whether or not the encoding worked.
 */
#include "AudioFile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {
// Lowest byte first, whatever the machine's own order: 44100 (0xac44) in 4 bytes becomes 44 ac 00
// 00.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// No shell is involved, so spaces in a path need no quoting. The pointers in argv refer to the
// strings of `args`, which must stay unchanged until the program has started.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "Cannot start %s\n", argv[0]);
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A program ended by a signal counts as failed, like one with a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

std::string AudioFile::wavBytes(const std::vector<float>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The size leaves out the first 8 bytes of the file: 1000 samples take 2000 bytes, so 2036 is
    // written here and the file has 2044.
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, 1, 2); // mono
    putLittleEndian(out, static_cast<uint32_t>(sampleRate), 4);
    // Bytes per second, then bytes per sample and bits per sample: 44100 Hz gives 88200, 2 and 16.
    putLittleEndian(out, static_cast<uint32_t>(sampleRate * 2), 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    for (float s : samples) {
        // Clamped before scaling, so a sample that is too loud flattens instead of wrapping round:
        // 1.5 gives 32767, and -1 gives -32767.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        putLittleEndian(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffffu, 2);
    }
    return out;
}

std::string AudioFile::mp3Bytes(const std::vector<float>& samples, int sampleRate,
                                const std::string& lame) {
    char pattern[] = "/tmp/reken-assetgen-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        std::perror("mkdtemp");
        return {};
    }
    const std::string wavPath = std::string(folder) + "/in.wav";
    const std::string mp3Path = std::string(folder) + "/out.mp3";
    std::string result;
    if (writeFile(wavPath, wavBytes(samples, sampleRate)) &&
        run({lame, "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", "64", "-q", "2", wavPath,
             mp3Path})) {
        result = readFile(mp3Path);
    } else {
        std::fprintf(stderr, "lame could not encode %s\n", wavPath.c_str());
    }
    std::error_code ignored;
    // The error code overload does not throw, so a failed clean-up cannot lose the result.
    std::filesystem::remove_all(folder, ignored);
    return result;
}
