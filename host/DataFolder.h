#pragma once

#include <string>

// The folder that holds a child's progress, made ready before the game starts: created when
// missing (and made durable), checked to be a folder this process can write in, and locked for
// the life of the object so that a second instance on the same folder is refused instead of
// tearing the file.
class DataFolder {
public:
    static constexpr const char* LOCK_FILE = "rekeneiland.lock";

    DataFolder() = default;
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // False with one line naming the folder and the cause.
    bool open(const std::string& path, std::string& error);
    const std::string& path() const { return folder; }

private:
    bool create(std::string& error);
    bool checkWritable(std::string& error);
    bool lock(std::string& error);

    std::string folder;
    int lockFd = -1;
};
