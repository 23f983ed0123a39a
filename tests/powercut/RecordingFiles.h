#pragma once

#include <map>

#include "OperationLog.h"
#include "engine/services/FileSettingsBackend.h"

// The settings file's operations through its file-operations seam: done for real, and each
// change to the data folder written into the log.
class RecordingFiles {
public:
    explicit RecordingFiles(OperationLog& log) : log(log) {}
    engine::FileSettingsBackend::FileOperations operations();

private:
    struct Open {
        int inode = 0; // 0 for the folder
        std::uint64_t offset = 0;
    };
    int open(const char* path, int flags, mode_t mode);

    OperationLog& log;
    std::map<int, Open> openFiles;
};
