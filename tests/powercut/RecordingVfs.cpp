/*
 * Puts a shim between SQLite and its default VFS. SQLite calls the static functions here with the
 * shim's own structures, and each finds the default's counterpart and passes the call on. Writes,
 * truncations and syncs first ask the fault hook, then run for real, and are logged only on
 * success and only for files with an inode in the log. Connections opened through the shim use
 * this object's tables, so they must be closed before it is destroyed.
 */
#include "RecordingVfs.h"

#include <unistd.h>

// SQLite holds this as a plain sqlite3_file pointer and the casts turn it back, so the base must
// stay the first member.
struct RecordingVfs::File {
    sqlite3_file base;
    RecordingVfs* owner;
    // 0 for a file without a name or outside the data folder: its calls are carried out but not
    // logged.
    int inode;
    // A new WAL or journal: the default VFS syncs its folder with its first sync.
    bool syncsFolderOnce;
    // The default VFS's file starts right behind this struct, in the same block SQLite allocates.
    // With 8-byte pointers this struct takes 24 bytes, so the real file begins at byte 24.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

RecordingVfs::File* asFile(sqlite3_file* file) {
    return reinterpret_cast<RecordingVfs::File*>(file);
}
sqlite3_file* realOf(sqlite3_file* file) {
    return asFile(file)->real();
}
// The default VFS must be handed its own structure, not the shim, as its functions may read their
// data from it.
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// The calls that change nothing on disk go straight to the default VFS's file.
int readFile(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return realOf(f)->pMethods->xRead(realOf(f), b, n, o);
}
int fileSize(sqlite3_file* f, sqlite3_int64* s) {
    return realOf(f)->pMethods->xFileSize(realOf(f), s);
}
int lockFile(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xLock(realOf(f), l);
}
int unlockFile(sqlite3_file* f, int l) {
    return realOf(f)->pMethods->xUnlock(realOf(f), l);
}
int checkReserved(sqlite3_file* f, int* r) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r);
}
int fileControl(sqlite3_file* f, int op, void* a) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, a);
}
int sectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int deviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** p) {
    // Without extend the call cannot grow the -shm, so it needs no disk space and the hook is not
    // asked.
    const int fault = extend != 0 ? asFile(f)->owner->faultFor("shm") : SQLITE_OK;
    return fault != SQLITE_OK ? fault
                              : realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, p);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return realOf(f)->pMethods->xFetch(realOf(f), o, n, p);
}
int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), o, p);
}

int access(sqlite3_vfs* v, const char* n, int f, int* r) {
    return realVfs(v)->xAccess(realVfs(v), n, f, r);
}
int fullPathname(sqlite3_vfs* v, const char* n, int size, char* out) {
    return realVfs(v)->xFullPathname(realVfs(v), n, size, out);
}
int randomness(sqlite3_vfs* v, int n, char* out) {
    return realVfs(v)->xRandomness(realVfs(v), n, out);
}
int sleepFor(sqlite3_vfs* v, int microseconds) {
    return realVfs(v)->xSleep(realVfs(v), microseconds);
}
int currentTime(sqlite3_vfs* v, double* t) {
    return realVfs(v)->xCurrentTime(realVfs(v), t);
}
int lastError(sqlite3_vfs* v, int n, char* out) {
    return realVfs(v)->xGetLastError(realVfs(v), n, out);
}
int currentTimeInt64(sqlite3_vfs* v, sqlite3_int64* t) {
    return realVfs(v)->xCurrentTimeInt64(realVfs(v), t);
}

} // namespace

RecordingVfs::RecordingVfs(OperationLog& operations) : log(operations) {
    real = sqlite3_vfs_find(nullptr);
    // Version 2 brought xCurrentTimeInt64, which the shim forwards. Returning here leaves ok
    // false, which callers see through registered().
    if (real == nullptr || real->iVersion < 2) {
        return;
    }
    registration.owner = this;
    sqlite3_vfs& shim = registration.vfs;
    shim.iVersion = 2;
    // SQLite allocates this many bytes per file, so it must cover both the shim's part and the
    // default's.
    shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    shim.mxPathname = real->mxPathname;
    shim.zName = "powercut-recording";
    shim.pAppData = real;
    shim.xOpen = open;
    shim.xDelete = remove;
    shim.xAccess = access;
    shim.xFullPathname = fullPathname;
    shim.xDlOpen = real->xDlOpen;
    shim.xDlError = real->xDlError;
    shim.xDlSym = real->xDlSym;
    shim.xDlClose = real->xDlClose;
    shim.xRandomness = randomness;
    shim.xSleep = sleepFor;
    shim.xCurrentTime = currentTime;
    shim.xGetLastError = lastError;
    shim.xCurrentTimeInt64 = currentTimeInt64;

    // Version 3 promises SQLite the shared-memory calls that WAL uses and the fetch pair for
    // memory mapping, so all of them must be filled in below.
    methods.iVersion = 3;
    methods.xClose = close;
    methods.xRead = readFile;
    methods.xWrite = write;
    methods.xTruncate = truncate;
    methods.xSync = sync;
    methods.xFileSize = fileSize;
    methods.xLock = lockFile;
    methods.xUnlock = unlockFile;
    methods.xCheckReservedLock = checkReserved;
    methods.xFileControl = fileControl;
    methods.xSectorSize = sectorSize;
    methods.xDeviceCharacteristics = deviceCharacteristics;
    methods.xShmMap = shmMap;
    methods.xShmLock = shmLock;
    methods.xShmBarrier = shmBarrier;
    methods.xShmUnmap = shmUnmap;
    methods.xFetch = fetch;
    methods.xUnfetch = unfetch;
    // The 1 makes it the default, so a connection opened without naming a VFS comes here. SQLite
    // keeps the pointer, so the structure must stay at its address.
    ok = sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
}

RecordingVfs::~RecordingVfs() {
    if (ok) {
        sqlite3_vfs_unregister(&registration.vfs);
    }
}

RecordingVfs& RecordingVfs::of(sqlite3_vfs* vfs) {
    // The cast holds because vfs is the first member of Registered.
    return *reinterpret_cast<Registered*>(vfs)->owner;
}

int RecordingVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                       int* outFlags) {
    RecordingVfs& self = of(vfs);
    File* f = asFile(file);
    // SQLite passes a null name for a temporary file, which then counts as outside the folder.
    const std::string fileName = name != nullptr ? self.log.nameOf(name) : "";
    const bool existed = name != nullptr && ::access(name, F_OK) == 0;
    const int result = self.real->xOpen(self.real, name, f->real(), flags, outFlags);
    if (result != SQLITE_OK) {
        // Null methods tell SQLite that the open failed and that there is nothing to close.
        f->base.pMethods = nullptr;
        return result;
    }
    f->base.pMethods = &self.methods;
    f->owner = &self;
    f->inode = 0;
    f->syncsFolderOnce = false;
    if (!fileName.empty()) {
        // The create flag alone proves nothing, since it may be given for a file already there;
        // that one keeps the inode the log knows.
        const bool created = (flags & SQLITE_OPEN_CREATE) != 0 && !existed;
        f->inode = created ? self.log.created(fileName) : self.log.inodeOf(fileName);
        f->syncsFolderOnce = created && (flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
    }
    return SQLITE_OK;
}

int RecordingVfs::remove(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    RecordingVfs& self = of(vfs);
    const int result = self.real->xDelete(self.real, name, syncFolder);
    const std::string fileName = self.log.nameOf(name);
    // The inode is checked before unlinked() forgets the name. A name the log does not hold has no
    // entry to remove, so nothing is logged for it.
    if (result == SQLITE_OK && !fileName.empty() && self.log.inodeOf(fileName) != 0) {
        self.log.unlinked(fileName);
        if (syncFolder != 0) {
            self.log.folderSynced();
        }
    }
    return result;
}

int RecordingVfs::close(sqlite3_file* file) {
    // Closing makes nothing durable, so it is not logged, and the memory belongs to SQLite.
    return realOf(file)->pMethods->xClose(realOf(file));
}

int RecordingVfs::write(sqlite3_file* file, const void* bytes, int size, sqlite3_int64 offset) {
    File* f = asFile(file);
    // Asked before the real write, so a fault leaves both the disk and the log untouched.
    if (const int fault = f->owner->faultFor("write"); fault != SQLITE_OK) {
        return fault;
    }
    const int result = realOf(file)->pMethods->xWrite(realOf(file), bytes, size, offset);
    // SQLite's xWrite either takes all the bytes or fails, so the full size is logged, with no
    // short count to handle.
    if (result == SQLITE_OK && f->inode != 0) {
        f->owner->log.wrote(
            f->inode, static_cast<std::uint64_t>(offset),
            std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)));
    }
    return result;
}

int RecordingVfs::truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = asFile(file);
    if (const int fault = f->owner->faultFor("truncate"); fault != SQLITE_OK) {
        return fault;
    }
    const int result = realOf(file)->pMethods->xTruncate(realOf(file), size);
    if (result == SQLITE_OK && f->inode != 0) {
        f->owner->log.truncated(f->inode, static_cast<std::uint64_t>(size));
    }
    return result;
}

int RecordingVfs::sync(sqlite3_file* file, int flags) {
    File* f = asFile(file);
    if (const int fault = f->owner->faultFor("sync"); fault != SQLITE_OK) {
        return fault;
    }
    const int result = realOf(file)->pMethods->xSync(realOf(file), flags);
    if (result == SQLITE_OK && f->inode != 0) {
        f->owner->log.synced(f->inode);
        // A new WAL written and synced twice logs Create, Write, Sync, FolderSync, then Write,
        // Sync. Were the flag not cleared, later syncs would mark folder changes durable that are
        // not.
        if (f->syncsFolderOnce) {
            f->owner->log.folderSynced();
            f->syncsFolderOnce = false;
        }
    }
    return result;
}
