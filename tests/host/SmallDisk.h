#pragma once

#include <cstdint>
#include <string>

// A file system of its own for a test that needs a full disk: a small tmpfs mounted in a new
// folder, which can be filled up to a given free space and emptied again. Mounting needs root;
// elsewhere available() is false and the test says it is skipped.
class SmallDisk {
public:
    explicit SmallDisk(std::uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return mounted; }
    const std::string& path() const { return root; }
    // Fills the disk until about this many bytes are free.
    void leaveFree(std::uint64_t bytes);
    void freeAll();
    std::uint64_t freeBytes() const;

private:
    std::string root;
    bool mounted = false;
};
