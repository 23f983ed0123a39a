/*
 * Mounts a small tmpfs on a new temporary folder, fills it through one growing file and, when
 * destroyed, unmounts it before removing the folder.
 */
#include "SmallDisk.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

SmallDisk::SmallDisk(std::uint64_t bytes) {
    char pattern[] = "/tmp/reken-small-disk-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return;
    }
    root = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted = ::geteuid() == 0 &&
              ::mount("tmpfs", root.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted) {
        ::umount2(root.c_str(), MNT_DETACH);
    }
    if (!root.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

std::uint64_t SmallDisk::freeBytes() const {
    struct statvfs info {};
    return ::statvfs(root.c_str(), &info) == 0
               ? static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize
               : 0;
}

void SmallDisk::leaveFree(std::uint64_t bytes) {
    std::ofstream filler(root + "/filler", std::ios::binary | std::ios::app);
    const std::string page(4096, '\0');
    // Stops at the wanted free space or when a write fails, whichever comes first. Each page is
    // flushed before the next look at the free space, as bytes still in the stream's buffer would
    // not be counted.
    while (freeBytes() > bytes && filler.write(page.data(), page.size())) {
        filler.flush();
    }
}

void SmallDisk::freeAll() {
    std::error_code ignored;
    std::filesystem::remove(root + "/filler", ignored);
}
