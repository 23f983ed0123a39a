/*
 * Stores a map of whole numbers as checksummed text and gets it back after a crash or damage. A
 * save turns the map into bytes, syncs them to a temporary file, makes the current file the backup
 * and then renames the temporary file over the main name; a load tries the main file, then the
 * backup. Both share knownGood and knownBytes, which describe the main file as last seen whole,
 * and savingDisabled, which loading sets and saving obeys. Call load() before the first save(), or
 * an unreadable backup goes unnoticed. Failing helpers pass a message up through their failure
 * argument, or leave the cause in errno.
 */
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

// An array, not a pointer: sizeof gives 11, the 10 characters and the closing null, and the length
// sums below count on that.
const char kChecksumPrefix[] = "#checksum=";
const size_t kChecksumDigits = 16;
// Enough for years of damaged files; the bound only keeps a broken folder from looping.
const int kMaxDamagedCopies = 10000;

// The cast to unsigned char keeps bytes above 127 from being sign-extended into the upper bits.
// Multiplication wraps modulo 2^64 by design, and no bytes at all give the starting value.
uint64_t fnv1a64(const char* bytes, size_t length) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string checksumLine(const std::string& body) {
    // 11 + 16 + 2 = 29 bytes; the line needs 28 with its newline and closing null.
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

// "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened as
// a folder name.
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Uses lstat so that a dangling link counts as taken. Errors other than ENOENT count as taken too:
// keepAside() must not rename onto a name it could not check.
bool pathExists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Where hard links are not supported the backup is made by moving the file instead.
bool linksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Accepts just the form checksumLine() writes. The digits are checked by hand because from_chars
// would also take upper case or stop early at a stray character.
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

// Splits at the first '=': "volume=7" stores 7, while "a=b=1" fails because "b=1" is no number.
// Empty keys, trailing characters and values outside int are refused. A repeated key keeps its
// last value.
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

// Each call passes its result and errno through unchanged. A replacement has to set errno when it
// fails, since the callers read it to tell cases apart and to word their messages.
FileSettingsBackend::FileOperations FileSettingsBackend::FileOperations::posix() {
    FileOperations operations;
    operations.open = [](const char* path, int flags, mode_t mode) {
        return ::open(path, flags, mode);
    };
    operations.read = [](int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); };
    operations.write = [](int fd, const void* bytes, size_t size) {
        return ::write(fd, bytes, size);
    };
    operations.fsync = [](int fd) { return ::fsync(fd); };
    operations.close = [](int fd) { return ::close(fd); };
    operations.mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); };
    operations.link = [](const char* from, const char* to) { return ::link(from, to); };
    operations.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    operations.unlink = [](const char* path) { return ::unlink(path); };
    return operations;
}

// Members are initialised in the order the header declares them, and each path is built from
// earlier ones, so that order matters. All names lie in one folder, which keeps renames within it
// and lets one syncFolder(folderPath) cover them.
FileSettingsBackend::FileSettingsBackend(std::string dataFolder, const std::string& fileName)
    : folder(std::move(dataFolder)), folderPath(folder.empty() ? "." : folder),
      mainPath(joinPath(folder, fileName)), backPath(mainPath + ".bak"),
      tempPath(mainPath + ".tmp"), backTempPath(backPath + ".tmp") {}

// The map's key order makes equal maps give equal bytes, which save() needs to spot an unchanged
// file. Keys are written as they are: to come back from parse() a key must be non-empty and hold
// no '=' or newline.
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
    // The last byte written is a newline, so a file cut short fails here or at the checksum.
    if (bytes.empty() || bytes.back() != '\n') {
        return std::nullopt;
    }
    // Looks for the newline before the final one. For "a=1" and its checksum line, 31 bytes, the
    // search starts at 29 and finds 3, so the last line starts at 4 and the hash covers the first
    // 4 bytes. With one byte, size - 2 would wrap round and find the final newline itself.
    size_t previousBreak =
        bytes.size() < 2 ? std::string::npos : bytes.rfind('\n', bytes.size() - 2);
    size_t lastLineStart = previousBreak == std::string::npos ? 0 : previousBreak + 1;
    uint64_t checksum = 0;
    if (!parseChecksum(bytes.substr(lastLineStart, bytes.size() - 1 - lastLineStart), checksum) ||
        checksum != fnv1a64(bytes.data(), lastLineStart)) {
        return std::nullopt;
    }
    std::map<std::string, int> values;
    // The byte before lastLineStart is a newline, so find() succeeds for each line. A file with
    // just a checksum line skips the loop and gives an empty map, which is valid.
    for (size_t start = 0; start < lastLineStart;) {
        size_t end = bytes.find('\n', start);
        if (!parseLine(bytes.substr(start, end - start), values)) {
            return std::nullopt;
        }
        start = end + 1;
    }
    return values;
}

// Reads at most one byte more than a settings file may hold, so a huge file costs no memory.
FileSettingsBackend::ReadResult FileSettingsBackend::readSettingsFile(const std::string& path,
                                                                      std::string& bytes) {
    bytes.clear();
    int fd = files.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        // Missing is the ordinary first run. Any other error may hide a real file, and calling
        // that missing would let a save replace it.
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
    }
    char buffer[8192];
    ReadResult result = ReadResult::Read;
    for (;;) {
        // After 65536 bytes room is 1, and that one extra byte decides TooLarge. Room never
        // reaches 0, which would make read() return 0 and look like the end of the file.
        size_t room = MAX_FILE_BYTES + 1 - bytes.size();
        ssize_t got = files.read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result = ReadResult::Unreadable;
            break;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > MAX_FILE_BYTES) {
            result = ReadResult::TooLarge;
            break;
        }
    }
    // A successful or later failing close may change errno, and the callers still report the error
    // of the read. Only when reading went well does the close error count.
    int savedErrno = errno;
    if (files.close(fd) != 0 && result == ReadResult::Read) {
        result = ReadResult::Unreadable;
    } else {
        errno = savedErrno;
    }
    if (result != ReadResult::Read) {
        bytes.clear();
    }
    return result;
}

// Writes the bytes to a fresh file and waits until they are on disk.
bool FileSettingsBackend::writeDurably(const std::string& path, const std::string& bytes,
                                       std::string& failure) {
    // O_TRUNC empties a temporary file left behind by a save that was stopped.
    int fd = files.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = "cannot create " + path + ": " + errorText();
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from where it ended.
        ssize_t put = files.write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            failure = "cannot write " + path + ": " + errorText();
            files.close(fd);
            return false;
        }
        written += static_cast<size_t>(put);
    }
    // The sync has to come before the rename in replaceWithTemporary(); otherwise a crash could
    // leave the main name on a file whose contents never reached the disk.
    if (files.fsync(fd) != 0) {
        failure = "cannot sync " + path + ": " + errorText();
        files.close(fd);
        return false;
    }
    if (files.close(fd) != 0) {
        failure = "cannot close " + path + ": " + errorText();
        return false;
    }
    return true;
}

// mkdir -p: every missing folder on the way is created, and its entry made durable in the
// folder above it, so a crash cannot take the data folder away with the file in it.
bool FileSettingsBackend::makeFolders(const std::string& path, std::string& failure) {
    // The search starts at 1 to skip a leading slash: "/a/b" gives "/a", then "/a/b". The last
    // round has no slash, and substr then takes the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (!prefix.empty() && !isFolder(prefix)) {
            // EEXIST is let through because the folder may have appeared since the check; if the
            // name is something else, the test after the loop catches it.
            if (files.mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
                failure = "cannot create folder " + prefix + ": " + errorText();
                return false;
            }
            if (!syncFolder(parentOf(prefix), failure)) {
                return false;
            }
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

// Makes the folder's entries (links, renames, new files) durable.
bool FileSettingsBackend::syncFolder(const std::string& path, std::string& failure) {
    int fd = files.open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        failure = "cannot open folder " + path + ": " + errorText();
        return false;
    }
    bool synced = files.fsync(fd) == 0;
    if (!synced) {
        failure = "cannot sync folder " + path + ": " + errorText();
    }
    // A close error is reported only after a good sync, so the first failure keeps its message.
    if (files.close(fd) != 0 && synced) {
        failure = "cannot close folder " + path + ": " + errorText();
        synced = false;
    }
    return synced;
}

bool FileSettingsBackend::removeIfPresent(const std::string& path, std::string& failure) {
    if (files.unlink(path.c_str()) != 0 && errno != ENOENT) {
        failure = "cannot remove " + path + ": " + errorText();
        return false;
    }
    return true;
}

// Moves a damaged file to the first free "<path>.damaged-N"; nothing is ever overwritten. The
// move is synced, so the damaged file is never found under its old name again.
bool FileSettingsBackend::keepAside(const std::string& path, std::string& newPath) {
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (pathExists(candidate)) {
            continue;
        }
        if (files.rename(path.c_str(), candidate.c_str()) != 0) {
            return false;
        }
        newPath = candidate;
        std::string failure;
        // The file has already moved, so a failed sync is only a warning and the caller still gets
        // the new name.
        if (!syncFolder(folderPath, failure)) {
            logWarning("Settings: %s", failure.c_str());
        }
        return true;
    }
    // Callers print errno when this returns false, so running out of names needs a value of its
    // own.
    errno = EEXIST;
    return false;
}

// For loading, where a failed move is logged and the load carries on; backUpCurrentGeneration()
// calls keepAside() itself because there the same failure must stop the save.
void FileSettingsBackend::keepDamagedAside(const std::string& path) {
    std::string newPath;
    if (keepAside(path, newPath)) {
        logWarning("Settings: %s is damaged, kept aside as %s", path.c_str(), newPath.c_str());
    } else {
        logError("Settings: %s is damaged and could not be kept aside: %s", path.c_str(),
                 errorText().c_str());
    }
}

std::optional<std::map<std::string, int>>
FileSettingsBackend::loadGeneration(const std::string& path, std::string& bytes) {
    switch (readSettingsFile(path, bytes)) {
    case ReadResult::Missing:
        return std::nullopt;
    case ReadResult::Unreadable:
        // Not damage: the file may be fine once the disk or its permissions are, so it stays
        // and no save may replace it.
        logError("Settings: cannot read %s (%s); it is left as it is and progress is not saved",
                 path.c_str(), errorText().c_str());
        // Nothing in the class clears this again, and an unreadable backup sets it just as the
        // main file does.
        savingDisabled = true;
        return std::nullopt;
    case ReadResult::TooLarge:
        keepDamagedAside(path);
        return std::nullopt;
    case ReadResult::Read:
        break;
    }
    std::optional<std::map<std::string, int>> values = parse(bytes);
    if (!values) {
        keepDamagedAside(path);
    }
    return values;
}

// Gives nothing for a missing file or one that is not a regular file. A file renamed into place
// shows by its inode, and an edit that puts the modification time back still shows by the change
// time.
std::optional<FileSettingsBackend::FileIdentity>
FileSettingsBackend::identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    identity.changedSeconds = info.st_ctim.tv_sec;
    identity.changedNanoseconds = info.st_ctim.tv_nsec;
    return identity;
}

bool FileSettingsBackend::isKnownGood() const {
    // Without the first test a missing file would match an empty knownGood, since two empty
    // optionals are equal.
    return knownGood && identityOf(mainPath) == knownGood;
}

std::map<std::string, int> FileSettingsBackend::load() {
    knownGood.reset();
    std::string bytes;
    if (auto values = loadGeneration(mainPath, bytes)) {
        knownGood = identityOf(mainPath);
        knownBytes = std::move(bytes);
        return *values;
    }
    // knownGood stays empty here because it speaks of the main file only, so the next save writes
    // the main file even if the values are the same.
    if (auto values = loadGeneration(backPath, bytes)) {
        return *values;
    }
    return {};
}

// Makes the backup name point at the current file before it is replaced. Only a good
// generation becomes the backup; a damaged one is kept aside and the backup left alone.
bool FileSettingsBackend::backUpCurrentGeneration(std::string& failure) {
    if (isKnownGood()) {
        return linkAsBackup(failure) && syncFolder(folderPath, failure);
    }
    std::string bytes;
    ReadResult result = readSettingsFile(mainPath, bytes);
    // With no current file there is nothing to back up, and the backup, perhaps the only good
    // generation, stays.
    if (result == ReadResult::Missing) {
        return true;
    }
    if (result == ReadResult::Unreadable) {
        failure = "cannot read " + mainPath + ": " + errorText();
        return false;
    }
    if (result == ReadResult::TooLarge || !parse(bytes)) {
        std::string newPath;
        if (!keepAside(mainPath, newPath)) {
            failure = "cannot keep damaged " + mainPath + " aside: " + errorText();
            return false;
        }
        logWarning("Settings: %s is damaged, kept aside as %s", mainPath.c_str(), newPath.c_str());
        return true;
    }
    return linkAsBackup(failure) && syncFolder(folderPath, failure);
}

// A hard link keeps the current file in place, so a good settings file exists throughout;
// where links are not supported the current file moves to the backup name instead.
bool FileSettingsBackend::linkAsBackup(std::string& failure) {
    // link() refuses a name that exists, so a leftover from an interrupted run has to go first.
    if (!removeIfPresent(backTempPath, failure)) {
        return false;
    }
    // The link gets a temporary name because it cannot replace the old backup itself; the rename
    // that follows does so in one step.
    if (files.link(mainPath.c_str(), backTempPath.c_str()) != 0) {
        if (!linksUnsupported(errno)) {
            failure = "cannot link " + mainPath + " as " + backTempPath + ": " + errorText();
            return false;
        }
        // From here until the temporary file is renamed there is no main file, and a load in
        // between falls back to the backup.
        if (files.rename(mainPath.c_str(), backPath.c_str()) != 0) {
            failure = "cannot keep " + mainPath + " as " + backPath + ": " + errorText();
            return false;
        }
        return true;
    }
    if (files.rename(backTempPath.c_str(), backPath.c_str()) != 0) {
        failure = "cannot rename " + backTempPath + " to " + backPath + ": " + errorText();
        // A second failure goes into a separate string so that the rename error stays the one
        // reported.
        std::string ignored;
        removeIfPresent(backTempPath, ignored);
        return false;
    }
    // When both names already were one file the rename keeps both.
    return removeIfPresent(backTempPath, failure);
}

// The rename swaps whole files, so the main name holds the old bytes or the new ones, never a
// mixture. If only the sync fails, this returns false although the new file is already in place.
bool FileSettingsBackend::replaceWithTemporary(std::string& failure) {
    if (files.rename(tempPath.c_str(), mainPath.c_str()) != 0) {
        failure = "cannot rename " + tempPath + " to " + mainPath + ": " + errorText();
        return false;
    }
    return syncFolder(folderPath, failure);
}

bool FileSettingsBackend::save(const std::map<std::string, int>& values) {
    if (savingDisabled) {
        // Said as an error when the file could not be read; each refused save after is chatter.
        log("Settings: not saved, %s could not be read and is kept as it is", mainPath.c_str());
        return false;
    }
    std::string bytes = serialize(values);
    // Equal bytes are not enough: the file may have been changed or removed since, so its identity
    // is checked too.
    if (bytes == knownBytes && isKnownGood()) {
        return true; // on disk already: nothing to write, nothing to sync
    }
    std::string failure;
    // Writing comes after the folders exist, and the first failure skips the rest. The unlink
    // result is ignored because there may be no temporary file yet.
    if (!makeFolders(folderPath, failure) || !writeDurably(tempPath, bytes, failure)) {
        files.unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    if (beforeReplace && !beforeReplace()) {
        logError("Settings: save stopped before %s was replaced", mainPath.c_str());
        return false;
    }
    // Runs only once the new bytes are safely on disk, since it may move the current file away.
    if (!backUpCurrentGeneration(failure)) {
        files.unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    // Forgotten before the rename: if the replacing fails part way, the next save must not skip
    // its work on the strength of old knowledge.
    knownGood.reset();
    if (!replaceWithTemporary(failure)) {
        files.unlink(tempPath.c_str());
        logError("Settings: save failed, %s", failure.c_str());
        return false;
    }
    // Taken after the rename, which can itself alter the change time. It is set together with
    // knownBytes, as save() trusts the two as a pair.
    knownGood = identityOf(mainPath);
    knownBytes = std::move(bytes);
    return true;
}

} // namespace engine
