/*
 * Does each file call for real and logs it only once it has succeeded, so a failed call leaves no
 * trace in the log. Opening a path ties its descriptor to an inode and a position, which later
 * writes and syncs look up and closing forgets. The returned operations capture this object, so it
 * must outlive whoever calls them.
 */
#include "RecordingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RecordingFiles::open(const char* path, int flags, mode_t mode) {
    const std::string name = log.nameOf(path);
    // Asked before the open, which may itself create the file.
    const bool existed = ::access(path, F_OK) == 0;
    const int fd = ::open(path, flags, mode);
    if (fd < 0) {
        return fd;
    }
    if (log.isFolder(path)) {
        openFiles[fd] = {};
        return fd;
    }
    if (name.empty()) {
        ::close(fd);
        // Set after the close, which could change errno itself.
        errno = EACCES; // the settings never leave the data folder
        return -1;
    }
    int inode = log.inodeOf(name);
    // A file just created is empty, so with O_TRUNC as well it logs a Create alone; an existing
    // one keeps its inode and logs a cut to 0.
    if ((flags & O_CREAT) != 0 && !existed) {
        inode = log.created(name);
    } else if ((flags & O_TRUNC) != 0) {
        log.truncated(inode, 0);
    }
    openFiles[fd] = {inode, 0};
    return fd;
}

engine::FileSettingsBackend::FileOperations RecordingFiles::operations() {
    auto ops = engine::FileSettingsBackend::FileOperations::posix();
    ops.open = [this](const char* path, int flags, mode_t mode) { return open(path, flags, mode); };
    ops.write = [this](int fd, const void* bytes, std::size_t size) {
        const ssize_t put = ::write(fd, bytes, size);
        // Only the bytes that landed count: if 1000 of 4096 are taken, 1000 are logged and the
        // next write is logged from offset 1000.
        if (put > 0) {
            Open& file = openFiles[fd];
            log.wrote(file.inode, file.offset,
                      std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(put)));
            file.offset += static_cast<std::uint64_t>(put);
        }
        return put;
    };
    ops.fsync = [this](int fd) {
        const int result = ::fsync(fd);
        if (result == 0) {
            const Open& file = openFiles[fd];
            if (file.inode == 0) {
                log.folderSynced();
            } else {
                log.synced(file.inode);
            }
        }
        return result;
    };
    ops.close = [this](int fd) {
        // The system may give this number to the next file opened.
        openFiles.erase(fd);
        return ::close(fd);
    };
    ops.link = [this](const char* from, const char* to) {
        const int result = ::link(from, to);
        if (result == 0) {
            log.linked(log.nameOf(from), log.nameOf(to));
        }
        return result;
    };
    ops.rename = [this](const char* from, const char* to) {
        const int result = ::rename(from, to);
        if (result == 0) {
            log.renamed(log.nameOf(from), log.nameOf(to));
        }
        return result;
    };
    ops.unlink = [this](const char* path) {
        const int result = ::unlink(path);
        if (result == 0) {
            log.unlinked(log.nameOf(path));
        }
        return result;
    };
    return ops;
}
