#pragma once

#include <sqlite3.h>

#include <functional>

#include "OperationLog.h"

// SQLite's file operations through a VFS of its own, put in front of the default one: each
// open, write, truncate, sync and delete is done by the default VFS and written into the log.
// The -shm is not a file SQLite opens here (the wal-index is rebuilt after a crash), so it is
// not logged. Registered as the default while the object lives. A fault hook makes calls fail
// as a full disk would, for tests that cannot mount one.
class RecordingVfs {
public:
    explicit RecordingVfs(OperationLog& log);
    ~RecordingVfs();
    RecordingVfs(const RecordingVfs&) = delete;
    RecordingVfs& operator=(const RecordingVfs&) = delete;

    bool registered() const { return ok; }

    // The error a call ("write", "truncate", "sync", "shm" for growing the -shm) returns
    // instead of being done, or SQLITE_OK to do it.
    using Fault = std::function<int(const char* call)>;
    void setFault(Fault hook) { fault = std::move(hook); }
    int faultFor(const char* call) const { return fault ? fault(call) : SQLITE_OK; }

    // A file SQLite opened through this VFS; the default VFS's file follows it in memory.
    struct File;

private:
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags);
    static int remove(sqlite3_vfs* vfs, const char* name, int syncFolder);
    static int close(sqlite3_file* file);
    static int write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset);
    static int truncate(sqlite3_file* file, sqlite3_int64 size);
    static int sync(sqlite3_file* file, int flags);
    static RecordingVfs& of(sqlite3_vfs* vfs);

    // The VFS SQLite calls, with the way back to this object.
    struct Registered {
        sqlite3_vfs vfs;
        RecordingVfs* owner;
    };

    OperationLog& log;
    sqlite3_vfs* real = nullptr;
    Registered registration{};
    sqlite3_io_methods methods{};
    bool ok = false;
    Fault fault;
};
