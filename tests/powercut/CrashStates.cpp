/*
 * Enumerates the sets of files a power cut could leave behind, from a recorded list of file
 * operations, and hands each distinct one to a callback. forEach walks the cut points; at each it
 * undoes subsets of the recent folder changes no folder sync has covered, lets namesAfter replay
 * the others, and asks contentsOf which bytes each named inode may hold. It then visits the
 * combinations of those contents, with the marks from markBefore telling what had been saved and
 * committed by then. Names and bytes vary independently, so a name can survive while its file's
 * data does not.
 */
#include "CrashStates.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace {

// Replays the first length bytes of a write, or a whole truncation, for which length is ignored.
void apply(std::string& bytes, const FileOperation& op, std::size_t length) {
    if (op.kind == FileOperation::Truncate) {
        bytes.resize(op.offset);
        return;
    }
    // A write beyond the current end fills the gap with zero bytes: 3 bytes at offset 5 of a
    // 2-byte file give 8 bytes, of which bytes 2 to 4 are zero.
    const std::size_t end = op.offset + length;
    if (bytes.size() < end) {
        bytes.resize(end, '\0');
    }
    bytes.replace(op.offset, length, op.bytes, 0, length);
}

// Where a write may be cut: after its first byte, its half, every sector, before its last byte.
std::vector<std::size_t> cutsOf(const FileOperation& op) {
    std::vector<std::size_t> cuts;
    // Other kinds count as size 0 and get no cuts, so a truncation happens whole or not at all.
    const std::size_t size = op.kind == FileOperation::Write ? op.bytes.size() : 0;
    // For size 0, size - 1 wraps to the largest value and the check below drops it. Size 5 gives
    // 1, 2 and 4; size 1 gives none.
    for (const std::size_t cut : {std::size_t{1}, size / 2, size - 1}) {
        if (cut > 0 && cut < size) {
            cuts.push_back(cut);
        }
    }
    for (std::size_t cut = CrashStates::SECTOR; cut < size; cut += CrashStates::SECTOR) {
        cuts.push_back(cut);
    }
    // Half, last byte and sector cuts can coincide, and unique only removes neighbours, hence the
    // sort first.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

} // namespace

CrashStates::CrashStates(const OperationLog& operations, int baselineGeneration, int answersAtStart)
    : log(operations), baseline(baselineGeneration), baselineAnswers(answersAtStart) {}

bool CrashStates::isFolderChange(const FileOperation& op) {
    switch (op.kind) {
    case FileOperation::Create:
    case FileOperation::Link:
    case FileOperation::Rename:
    case FileOperation::Unlink:
        return true;
    default:
        return false;
    }
}

// Highest generation among the operations of this kind before the cut, never below start, so the
// baseline holds until a newer mark is logged.
int CrashStates::markBefore(std::size_t cut, FileOperation::Kind kind, int start) const {
    int mark = start;
    for (std::size_t i = 0; i < cut; ++i) {
        const FileOperation& op = log.operations()[i];
        mark = op.kind == kind ? std::max(mark, op.generation) : mark;
    }
    return mark;
}

// The names after the first `cut` operations with the listed changes undone; false when that
// combination could not have happened (a change kept that needed an undone one).
bool CrashStates::namesAfter(std::size_t cut, const std::vector<std::size_t>& undone,
                             std::map<std::string, int>& names) const {
    names = log.baselineNames();
    for (std::size_t i = 0; i < cut; ++i) {
        const FileOperation& op = log.operations()[i];
        if (!isFolderChange(op) || std::find(undone.begin(), undone.end(), i) != undone.end()) {
            continue;
        }
        const auto from = names.find(op.name);
        switch (op.kind) {
        case FileOperation::Create:
            // Happens when the unlink or rename that freed this name was undone but the later
            // create was kept.
            if (from != names.end()) {
                return false;
            }
            names[op.name] = op.inode;
            break;
        case FileOperation::Link:
            if (from == names.end() || names.count(op.to) != 0) {
                return false;
            }
            names[op.to] = from->second;
            break;
        case FileOperation::Rename: {
            if (from == names.end()) {
                return false;
            }
            // The inode is read before the erase invalidates the iterator. Erasing first also
            // keeps a rename onto the same name intact, and an existing target is simply replaced.
            const int inode = from->second;
            names.erase(from);
            names[op.to] = inode;
            break;
        }
        default: // Unlink
            if (from == names.end()) {
                return false;
            }
            names.erase(from);
        }
    }
    return true;
}

// The bytes a file may hold after a cut: what its last sync made durable, then each prefix of
// the later writes, the last one of a prefix also cut at every sector.
std::vector<std::string> CrashStates::contentsOf(int inode, std::size_t cut) const {
    const auto& ops = log.operations();
    // Index just past this inode's last sync before the cut, or 0 without one; changes from there
    // on may be lost.
    std::size_t lastSync = 0;
    for (std::size_t i = 0; i < cut; ++i) {
        lastSync = ops[i].kind == FileOperation::Sync && ops[i].inode == inode ? i + 1 : lastSync;
    }
    const auto start = log.baselineBytes().find(inode);
    std::string bytes = start != log.baselineBytes().end() ? start->second : "";
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < cut; ++i) {
        const FileOperation& op = ops[i];
        const bool changes =
            (op.kind == FileOperation::Write || op.kind == FileOperation::Truncate) &&
            op.inode == inode;
        if (!changes) {
            continue;
        }
        if (i >= lastSync) {
            // The first unsynced change also adds the state before it, where nothing of it reached
            // the disk. A single unsynced 4-byte write thus yields five entries: untouched, cut at
            // 1, 2 and 3, and complete.
            if (contents.empty()) {
                contents.push_back(bytes);
            }
            for (const std::size_t length : cutsOf(op)) {
                std::string torn = bytes;
                apply(torn, op, length);
                contents.push_back(std::move(torn));
            }
        }
        apply(bytes, op, op.bytes.size());
        if (i >= lastSync) {
            contents.push_back(bytes);
        }
    }
    // With nothing unsynced there is exactly one possible content. The result is therefore never
    // empty, which the indexing in forEach relies on.
    if (contents.empty()) {
        contents.push_back(bytes);
    }
    return contents;
}

std::size_t CrashStates::forEach(const std::function<void(const State&)>& visit) const {
    const auto& ops = log.operations();
    std::unordered_set<std::size_t> seen;
    // Runs from 0, before any operation, up to and including the state after the last one.
    for (std::size_t cut = 0; cut <= ops.size(); ++cut) {
        std::vector<std::size_t> unsynced;
        for (std::size_t i = 0; i < cut; ++i) {
            if (isFolderChange(ops[i])) {
                unsynced.push_back(i);
            } else if (ops[i].kind == FileOperation::FolderSync) {
                unsynced.clear();
            }
        }
        // Each further change doubles the subsets, so only the newest MAX_UNDONE can be undone;
        // older ones count as kept.
        if (unsynced.size() > MAX_UNDONE) {
            unsynced.erase(unsynced.begin(), unsynced.end() - MAX_UNDONE);
        }
        const int saved = markBefore(cut, FileOperation::SaveDone, baseline);
        const int committed = markBefore(cut, FileOperation::Committed, baselineAnswers);
        // Bit b of the mask undoes unsynced[b]: mask 5 undoes entries 0 and 2, mask 0 undoes
        // nothing.
        for (std::size_t mask = 0; mask < (std::size_t{1} << unsynced.size()); ++mask) {
            std::vector<std::size_t> undone;
            for (std::size_t b = 0; b < unsynced.size(); ++b) {
                if ((mask >> b) & 1) {
                    undone.push_back(unsynced[b]);
                }
            }
            std::map<std::string, int> names;
            if (!namesAfter(cut, undone, names)) {
                continue;
            }
            // Keyed by inode, not name, so two hard links to one file always show the same bytes.
            std::map<int, std::vector<std::string>> variants;
            for (const auto& [name, inode] : names) {
                if (variants.count(inode) == 0) {
                    variants[inode] = contentsOf(inode, cut);
                }
            }
            // Every combination of the files' contents, as an odometer.
            std::map<int, std::size_t> pick;
            for (const auto& [inode, options] : variants) {
                pick[inode] = 0;
            }
            for (bool more = true; more;) {
                State state;
                state.savedGeneration = saved;
                state.committedAnswers = committed;
                state.how = "after operation " + std::to_string(cut) + " of " +
                            std::to_string(ops.size()) + ", folder changes undone " +
                            std::to_string(mask);
                // The same files with a newer save behind them are checked again, more strictly.
                std::string key = std::to_string(saved) + ',' + std::to_string(committed) + '\0';
                for (const auto& [name, inode] : names) {
                    const std::string& bytes = variants[inode][pick[inode]];
                    state.files[name] = bytes;
                    // The length before the bytes keeps the boundaries between files clear even
                    // when the contents hold zero bytes.
                    key += name + '\0' + std::to_string(bytes.size()) + '\0' + bytes;
                }
                if (seen.insert(std::hash<std::string>{}(key)).second) {
                    visit(state);
                }
                more = false;
                // Advances the first inode and carries to the next when it wraps; a wrap of the
                // last ends the loop. Files with 2 and 3 variants give 6 rounds, and no files at
                // all still give one.
                for (auto& [inode, at] : pick) {
                    if (++at < variants[inode].size()) {
                        more = true;
                        break;
                    }
                    at = 0;
                }
            }
        }
    }
    return seen.size();
}
