#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One change a run made to the data folder, as a power cut sees it: folder entries (create,
// link, rename, unlink) are durable once the folder is synced, a file's bytes once the file is.
struct FileOperation {
    enum Kind {
        Create,
        Write,
        Truncate,
        Sync,
        Link,
        Rename,
        Unlink,
        FolderSync,
        SaveDone,
        Committed
    };
    Kind kind = Write;
    std::string name;         // Create, Link and Rename (from), Unlink
    std::string to;           // Link, Rename
    int inode = 0;            // Create, Write, Truncate, Sync
    std::uint64_t offset = 0; // Write; Truncate: the new size
    std::string bytes;        // Write
    int generation = 0;       // SaveDone: the progress generation that save made durable;
                              // Committed: the answers the history holds for good
};

// The operations of a run in order, with the folder as the run sees it (names to inodes), so
// each recorder can say which file a write went to. Starts from the folder's files as they are.
class OperationLog {
public:
    explicit OperationLog(const std::string& folder);

    const std::string& folder() const { return dataFolder; }
    // The file name of a path in the data folder; empty for the folder itself or elsewhere.
    std::string nameOf(const std::string& path) const;
    bool isFolder(const std::string& path) const;
    // The inode a name has now, or 0.
    int inodeOf(const std::string& name) const;

    int created(const std::string& name);
    void wrote(int inode, std::uint64_t offset, std::string bytes);
    void truncated(int inode, std::uint64_t size);
    void synced(int inode);
    void linked(const std::string& from, const std::string& to);
    void renamed(const std::string& from, const std::string& to);
    void unlinked(const std::string& name);
    void folderSynced();
    void saveDone(int generation);
    void committed(int answers);

    const std::vector<FileOperation>& operations() const { return log; }
    // The files before the first operation, all durable: name to inode, inode to bytes.
    const std::map<std::string, int>& baselineNames() const { return startNames; }
    const std::map<int, std::string>& baselineBytes() const { return startBytes; }

private:
    std::string dataFolder;
    std::vector<FileOperation> log;
    std::map<std::string, int> names;
    std::map<std::string, int> startNames;
    std::map<int, std::string> startBytes;
    int nextInode = 1;
};
