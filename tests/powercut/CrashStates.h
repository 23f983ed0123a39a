#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "OperationLog.h"

// The data folder's files as a power cut may leave them after a run's operations: for each
// prefix of the operations, the folder changes not yet made durable by a folder sync undone in
// every combination that could have happened, and the writes since a file's last sync kept in
// order up to any of them, the last kept one cut at any 512-byte sector. Each distinct folder is
// visited once.
class CrashStates {
public:
    using Folder = std::map<std::string, std::string>; // file name to bytes
    struct State {
        Folder files;
        int savedGeneration = 0;  // the newest generation a finished save made durable
        int committedAnswers = 0; // the answers the history's finished writes made durable
        std::string how;          // where the cut fell, for a report
    };

    static constexpr std::size_t SECTOR = 512;
    // Unsynced folder changes beyond this many at one cut are kept, not undone.
    static constexpr std::size_t MAX_UNDONE = 12;

    CrashStates(const OperationLog& log, int baselineGeneration, int baselineAnswers);
    // Visits every distinct state; returns how many there were.
    std::size_t forEach(const std::function<void(const State&)>& visit) const;

private:
    static bool isFolderChange(const FileOperation& op);
    bool namesAfter(std::size_t cut, const std::vector<std::size_t>& undone,
                    std::map<std::string, int>& names) const;
    std::vector<std::string> contentsOf(int inode, std::size_t cut) const;
    // The newest marker of the kind before the cut (the baseline's when none).
    int markBefore(std::size_t cut, FileOperation::Kind kind, int start) const;

    const OperationLog& log;
    int baseline;
    int baselineAnswers;
};
