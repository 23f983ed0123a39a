/*
 * Records changes as an ordered list while keeping a live map from names to inodes. The
 * constructor reads each regular file in the folder into the baseline; after that each recorder
 * appends one operation, and those that touch folder entries also update the map, so a lookup
 * answers for that moment in the run. Inode numbers are the log's own, counted from 1, which
 * leaves 0 to mean no file.
 */
#include "OperationLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

OperationLog::OperationLog(const std::string& folder)
    : dataFolder(fs::absolute(folder).lexically_normal().string()) {
    // Normalizing keeps a trailing slash, but a parent path has none: "/tmp/run/" must become
    // "/tmp/run" to match. The size test spares the root "/".
    while (dataFolder.size() > 1 && dataFolder.back() == '/') {
        dataFolder.pop_back();
    }
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const int inode = nextInode++;
        names[entry.path().filename()] = inode;
        startBytes[inode] = bytes.str();
    }
    startNames = names;
}

std::string OperationLog::nameOf(const std::string& path) const {
    const fs::path full = fs::absolute(path).lexically_normal();
    // Only direct children match: in "/tmp/run", "/tmp/run/a" gives "a" but "/tmp/run/sub/a" gives
    // "".
    return full.parent_path() == fs::path(dataFolder) ? full.filename().string() : "";
}

bool OperationLog::isFolder(const std::string& path) const {
    fs::path full = fs::absolute(path).lexically_normal();
    std::string text = full.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text == dataFolder;
}

int OperationLog::inodeOf(const std::string& name) const {
    const auto found = names.find(name);
    return found != names.end() ? found->second : 0;
}

int OperationLog::created(const std::string& name) {
    // A name made again gets a fresh inode, so operations logged for the earlier file keep
    // pointing at that one.
    const int inode = nextInode++;
    names[name] = inode;
    FileOperation op;
    op.kind = FileOperation::Create;
    op.name = name;
    op.inode = inode;
    log.push_back(op);
    return inode;
}

void OperationLog::wrote(int inode, std::uint64_t offset, std::string bytes) {
    FileOperation op;
    op.kind = FileOperation::Write;
    op.inode = inode;
    op.offset = offset;
    op.bytes = std::move(bytes);
    log.push_back(std::move(op));
}

void OperationLog::truncated(int inode, std::uint64_t size) {
    FileOperation op;
    op.kind = FileOperation::Truncate;
    op.inode = inode;
    op.offset = size;
    log.push_back(op);
}

void OperationLog::synced(int inode) {
    FileOperation op;
    op.kind = FileOperation::Sync;
    op.inode = inode;
    log.push_back(op);
}

void OperationLog::linked(const std::string& from, const std::string& to) {
    names[to] = inodeOf(from);
    FileOperation op;
    op.kind = FileOperation::Link;
    op.name = from;
    op.to = to;
    log.push_back(op);
}

void OperationLog::renamed(const std::string& from, const std::string& to) {
    // Looked up before the erase, after which it would be 0. A file already at the new name loses
    // that name, as in a real rename.
    const int inode = inodeOf(from);
    names.erase(from);
    names[to] = inode;
    FileOperation op;
    op.kind = FileOperation::Rename;
    op.name = from;
    op.to = to;
    log.push_back(op);
}

void OperationLog::unlinked(const std::string& name) {
    names.erase(name);
    FileOperation op;
    op.kind = FileOperation::Unlink;
    op.name = name;
    log.push_back(op);
}

void OperationLog::folderSynced() {
    FileOperation op;
    op.kind = FileOperation::FolderSync;
    log.push_back(op);
}

void OperationLog::saveDone(int generation) {
    FileOperation op;
    op.kind = FileOperation::SaveDone;
    op.generation = generation;
    log.push_back(op);
}

void OperationLog::committed(int answers) {
    FileOperation op;
    op.kind = FileOperation::Committed;
    op.generation = answers;
    log.push_back(op);
}
