#include "host/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long PROC_FILESYSTEM = 0x9fa0;
constexpr long SYS_FILESYSTEM = 0x62656572;
// "history.sqlite.damaged-YYYYMMDD-HHMMSS-NN-wal", the longest name kept in the folder.
constexpr std::size_t LONGEST_NAME = 48;

std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new folder entry is durable only once its parent folder is flushed.
void syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool makeFolders(const std::string& path, std::string& cause) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        return true;
    }
    const std::string parent = parentOf(path);
    if (parent != path && !makeFolders(parent, cause)) {
        return false;
    }
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        cause = std::strerror(errno);
        return false;
    }
    syncFolder(parent);
    return true;
}

} // namespace

DataFolder::~DataFolder() {
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

bool DataFolder::open(const std::string& path, std::string& error) {
    folder = path;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return create(error) && checkWritable(error) && lock(error);
}

bool DataFolder::create(std::string& error) {
    std::string cause;
    if (!makeFolders(folder, cause)) {
        error = "cannot make the data folder " + folder + ": " + cause;
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "the data folder " + folder + " is not a folder";
        return false;
    }
    struct statfs filesystem {};
    if (::statfs(folder.c_str(), &filesystem) == 0 &&
        (filesystem.f_type == PROC_FILESYSTEM || filesystem.f_type == SYS_FILESYSTEM)) {
        error = "the data folder " + folder + " is on a system filesystem, not on a disk";
        return false;
    }
    return true;
}

bool DataFolder::checkWritable(std::string& error) {
    // Permission bits do not tell the whole story (root, read-only mounts, immutable folders):
    // only a file actually made says the progress can be kept here.
    // The probe's name is as long as the longest name the game makes here, so a folder path
    // too long for those names is refused now instead of failing every save later.
    std::string probe = folder + "/.write-test-" + std::string(LONGEST_NAME - 18, 'x') + "XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        error = "cannot write in the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool DataFolder::lock(std::string& error) {
    const std::string lockPath = folder + "/" + LOCK_FILE;
    // flock needs no write access: a lock file another user left (a start with sudo) still locks.
    lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lockFd < 0) {
        error = "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        error = held ? "the data folder " + folder +
                           " is in use by another Rekeneiland; close that one first"
                     : "cannot lock the data folder " + folder + ": " + std::strerror(errno);
        ::close(lockFd);
        lockFd = -1;
        return false;
    }
    return true;
}
