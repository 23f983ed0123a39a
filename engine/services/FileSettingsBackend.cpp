#include "engine/services/FileSettingsBackend.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char kFileName[] = "settings.txt";
const char kChecksumPrefix[] = "#checksum=";
const size_t kChecksumDigits = 16;
// Enough for years of damaged files; the bound only keeps a broken folder from looping.
const int kMaxDamagedCopies = 10000;

uint64_t fnv1a64(const char* bytes, size_t length) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string checksumLine(const std::string& body) {
    char line[sizeof kChecksumPrefix + kChecksumDigits + 2];
    std::snprintf(line, sizeof line, "%s%016" PRIx64 "\n", kChecksumPrefix,
                  fnv1a64(body.data(), body.size()));
    return line;
}

std::string errorText() {
    return std::strerror(errno);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readWholeFile(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    bytes.clear();
    char buffer[8192];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return ReadResult::Read;
}

// Writes the bytes to a fresh file and waits until they are on disk.
bool writeDurably(const std::string& path, const std::string& bytes, std::string& failure) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = "cannot create " + path + ": " + errorText();
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            failure = "cannot write " + path + ": " + errorText();
            ::close(fd);
            return false;
        }
        written += static_cast<size_t>(put);
    }
    if (::fsync(fd) != 0) {
        failure = "cannot sync " + path + ": " + errorText();
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        failure = "cannot close " + path + ": " + errorText();
        return false;
    }
    return true;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p: every missing folder on the way is created.
bool makeFolders(const std::string& path, std::string& failure) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            failure = "cannot create folder " + prefix + ": " + errorText();
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    if (!isFolder(path)) {
        failure = "cannot create folder " + path + ": not a folder";
        return false;
    }
    return true;
}

// Makes the folder's entries (the renames) durable.
bool syncFolder(const std::string& path, std::string& failure) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failure = "cannot open folder " + path + ": " + errorText();
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    if (!synced) {
        failure = "cannot sync folder " + path + ": " + errorText();
    }
    ::close(fd);
    return synced;
}

bool pathExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Moves a damaged file to the first free "<path>.damaged-N"; nothing is ever overwritten.
bool keepAside(const std::string& path, std::string& newPath) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (pathExists(candidate)) {
            continue;
        }
        if (::rename(path.c_str(), candidate.c_str()) != 0) {
            return false;
        }
        newPath = candidate;
        return true;
    }
    errno = EEXIST;
    return false;
}

void logKeptAside(const std::string& path) {
    std::string newPath;
    if (keepAside(path, newPath)) {
        logWarning("Settings: %s is damaged, kept aside as %s", path.c_str(), newPath.c_str());
    } else {
        logError("Settings: %s is damaged and could not be kept aside: %s", path.c_str(),
                 errorText().c_str());
    }
}

bool parseChecksum(const std::string& line, uint64_t& checksum) {
    const size_t prefixLength = sizeof kChecksumPrefix - 1;
    if (line.size() != prefixLength + kChecksumDigits ||
        line.compare(0, prefixLength, kChecksumPrefix) != 0) {
        return false;
    }
    const char* digits = line.data() + prefixLength;
    for (size_t i = 0; i < kChecksumDigits; ++i) {
        char c = digits[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return std::from_chars(digits, digits + kChecksumDigits, checksum, 16).ec == std::errc();
}

bool parseLine(const std::string& line, std::map<std::string, int>& values) {
    size_t separator = line.find('=');
    if (separator == std::string::npos || separator == 0) {
        return false;
    }
    const char* first = line.data() + separator + 1;
    const char* last = line.data() + line.size();
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return false;
    }
    values[line.substr(0, separator)] = value;
    return true;
}

} // namespace

FileSettingsBackend::FileSettingsBackend(std::string dataFolder)
    : folder(std::move(dataFolder)), mainPath(joinPath(folder, kFileName)),
      backPath(mainPath + ".bak"), tempPath(mainPath + ".tmp"), backTempPath(backPath + ".tmp") {}

std::string FileSettingsBackend::serialize(const std::map<std::string, int>& values) {
    std::string body;
    for (const auto& [key, value] : values) {
        body += key;
        body += '=';
        body += std::to_string(value);
        body += '\n';
    }
    return body + checksumLine(body);
}

std::optional<std::map<std::string, int>> FileSettingsBackend::parse(const std::string& bytes) {
    if (bytes.empty() || bytes.back() != '\n') {
        return std::nullopt;
    }
    size_t previousBreak =
        bytes.size() < 2 ? std::string::npos : bytes.rfind('\n', bytes.size() - 2);
    size_t lastLineStart = previousBreak == std::string::npos ? 0 : previousBreak + 1;
    uint64_t checksum = 0;
    if (!parseChecksum(bytes.substr(lastLineStart, bytes.size() - 1 - lastLineStart), checksum) ||
        checksum != fnv1a64(bytes.data(), lastLineStart)) {
        return std::nullopt;
    }
    std::map<std::string, int> values;
    for (size_t start = 0; start < lastLineStart;) {
        size_t end = bytes.find('\n', start);
        if (!parseLine(bytes.substr(start, end - start), values)) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return values;
}

std::optional<std::map<std::string, int>>
FileSettingsBackend::loadGeneration(const std::string& path) {
    std::string bytes;
    ReadResult result = readWholeFile(path, bytes);
    if (result == ReadResult::Missing) {
        return std::nullopt;
    }
    std::optional<std::map<std::string, int>> values;
    if (result == ReadResult::Read) {
        values = parse(bytes);
    }
    if (!values) {
        logKeptAside(path);
    }
    return values;
}

std::map<std::string, int> FileSettingsBackend::load() {
    if (auto values = loadGeneration(mainPath)) {
        return *values;
    }
    if (auto values = loadGeneration(backPath)) {
        return *values;
    }
    return {};
}

// Makes the backup name point at the current file before it is replaced. Only a good
// generation becomes the backup; a damaged one is kept aside and the backup left alone.
bool FileSettingsBackend::backUpCurrentGeneration(std::string& failure) {
    std::string bytes;
    ReadResult result = readWholeFile(mainPath, bytes);
    if (result == ReadResult::Missing) {
        return true;
    }
    if (result == ReadResult::Unreadable || !parse(bytes)) {
        std::string newPath;
        if (!keepAside(mainPath, newPath)) {
            failure = "cannot keep damaged " + mainPath + " aside: " + errorText();
            return false;
        }
        logWarning("Settings: %s is damaged, kept aside as %s", mainPath.c_str(), newPath.c_str());
        return true;
    }
    // A hard link keeps the current file in place, so a good settings file exists throughout;
    // where links are not supported the current file moves to the backup name instead.
    ::unlink(backTempPath.c_str());
    if (::link(mainPath.c_str(), backTempPath.c_str()) == 0) {
        if (::rename(backTempPath.c_str(), backPath.c_str()) == 0) {
            // When both names already were one file the rename keeps both.
            ::unlink(backTempPath.c_str());
            return true;
        }
        ::unlink(backTempPath.c_str());
    }
    if (::rename(mainPath.c_str(), backPath.c_str()) != 0) {
        failure = "cannot keep " + mainPath + " as " + backPath + ": " + errorText();
        return false;
    }
    return true;
}

bool FileSettingsBackend::save(const std::map<std::string, int>& values) {
    std::string failure;
    std::string folderPath = folder.empty() ? "." : folder;
    if (!makeFolders(folderPath, failure) || !writeDurably(tempPath, serialize(values), failure)) {
        ::unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    if (beforeReplace && !beforeReplace()) {
        logError("Settings: save stopped before %s was replaced", mainPath.c_str());
        return false;
    }
    if (!backUpCurrentGeneration(failure)) {
        ::unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    if (::rename(tempPath.c_str(), mainPath.c_str()) != 0) {
        failure = "cannot rename " + tempPath + " to " + mainPath + ": " + errorText();
        ::unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    if (!syncFolder(folderPath, failure)) {
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    return true;
}

} // namespace engine
