/*
 * Keeps the list of children in an index file and each child's files in a numbered folder, except
 * that a first child on its own stays in the data folder itself. Changes are worked out on a copy
 * of the list; save() writes the index and only then replaces the list in memory. Folders are
 * prepared before that write and old files or folders are cleared after it, so an interruption
 * leaves either the old list or the new one in force. load() then finishes the clearing, while
 * read() only reads.
 */
#include "host/Children.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"
#include "host/ChildName.h"
#include "host/LocalDate.h"
#include "host/LocalGameServices.h"
#include "host/SqliteHistory.h"

namespace {

// Each child is one index entry, this prefix plus the name, with the folder number as value. The
// prefix keeps a child named "next" or "moved" apart from the two counters below.
const std::string NAME_PREFIX = "child.";
const char* const NEXT_KEY = "next";
const char* const MOVED_KEY = "moved";
const char* const FOLDER_PREFIX = "child-";

std::string errorText() {
    return std::strerror(errno);
}

bool syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Syncing a file does not make its name durable: a new, renamed or removed entry is sure to be on
// disk only once the folder holding it is synced.
bool syncFolder(const std::string& path) {
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    // Judged by the input stream: an empty file counts as read, because inserting no characters
    // marks out as failed, not in.
    return static_cast<bool>(in);
}

// A second name for the file, or where links are not supported a synced copy.
bool linkOrCopy(const std::string& from, const std::string& to, std::string& error) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // These errors mean that a link is impossible here, for instance between devices or past the
    // link limit, so a copy is worth trying. Others, such as a full disk, are reported at once.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK &&
        errno != EXDEV) {
        error = "cannot link " + from + " as " + to + ": " + errorText();
        return false;
    }
    std::error_code failure;
    std::filesystem::copy_file(from, to, failure);
    if (failure || !syncPath(to, O_RDONLY)) {
        error = "cannot copy " + from + " to " + to +
                (failure ? ": " + failure.message() : ": it did not reach the disk");
        return false;
    }
    return true;
}

// The same inode means the two names are links to one file. After a copy the inodes differ, so the
// contents are compared, with the sizes first to save reading. A file missing on either side gives
// false, and the caller then deletes nothing.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat left {
    }, right{};
    if (::lstat(a.c_str(), &left) != 0 || ::lstat(b.c_str(), &right) != 0) {
        return false;
    }
    if (left.st_dev == right.st_dev && left.st_ino == right.st_ino) {
        return true;
    }
    std::string leftBytes, rightBytes;
    return left.st_size == right.st_size && readBytes(a, leftBytes) && readBytes(b, rightBytes) &&
           leftBytes == rightBytes;
}

// A child's files and their generations, temporaries and damaged copies ("settings.txt.bak",
// "history.sqlite-wal"); anything else in the data folder is nobody's to move. The window
// state is the desktop's file.
bool isChildFile(const std::string& name) {
    for (const char* stem :
         {engine::FileSettingsBackend::DEFAULT_FILE_NAME, SqliteHistory::FILE_NAME, "window.txt",
          LocalGameServices::FILE_NAME}) {
        if (name.rfind(stem, 0) == 0) {
            return true;
        }
    }
    return false;
}

bool isNumberedFolder(const std::string& name) {
    const std::string prefix = FOLDER_PREFIX;
    // The size test is needed because the bare prefix has no character after it that could fail
    // the digit test. "child-3" passes; "child-3.removed-" with a date does not, so folders kept
    // aside are not taken for a child's.
    return name.size() > prefix.size() && name.rfind(prefix, 0) == 0 &&
           name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

} // namespace

Children::Children(std::string dataDir) : root(std::move(dataDir)) {}

// Runs the hook, when one is set, after a change on disk: a folder made, a file linked, the index
// saved, an old name removed or a folder renamed.
void Children::step() {
    if (stepHook) {
        stepHook();
    }
}

std::string Children::folderFor(int id) const {
    return id == IN_DATA_FOLDER ? root : root + "/" + FOLDER_PREFIX + std::to_string(id);
}

std::string Children::folderOf(const Child& child) const {
    return folderFor(child.id);
}

// Unlike read(), this may delete and rename, so it belongs to callers that may change the data
// folder. Both clean-ups rely on the ids that read() has just filled in.
bool Children::load(std::string& error) {
    if (!read(error)) {
        return false;
    }
    removeLeftoversInDataFolder();
    keepOrphansAside();
    return true;
}

bool Children::read(std::string& error) {
    engine::FileSettingsBackend index(root, INDEX_FILE);
    const std::map<std::string, int> values = index.load();
    // Must be asked after load(): this is how an index that could not be read is told from one
    // that holds nothing.
    if (index.isSavingDisabled()) {
        error = "cannot read the list of children in " + root;
        return false;
    }
    children.clear();
    nextId = 1;
    movedId = 0;
    for (const auto& [key, value] : values) {
        if (key.rfind(NAME_PREFIX, 0) == 0 && value >= IN_DATA_FOLDER) {
            children.push_back({key.substr(NAME_PREFIX.size()), value});
        } else if (key == NEXT_KEY) {
            // Numbered folders start at 1, so a smaller stored value is raised.
            nextId = std::max(1, value);
        } else if (key == MOVED_KEY) {
            movedId = value;
        }
    }
    // The map comes in name order. Ids rise with each child added, so sorting by id lists the
    // children in the order they were added.
    std::sort(children.begin(), children.end(),
              [](const Child& a, const Child& b) { return a.id < b.id; });
    // An empty list is normal before any child is named, but numbered folders prove that there
    // were children.
    if (children.empty() && hasNumberedFolders()) {
        // Playing on in the data folder itself would look like every child's progress gone.
        error = "the list of children in " + root + " (" + INDEX_FILE +
                ") cannot be read; the children's folders are left as they are";
        return false;
    }
    return true;
}

std::vector<Children::Child> Children::list() const {
    return children;
}

// Compares without regard to case. The pointer goes into children and is no longer valid once
// save() has replaced that list.
const Children::Child* Children::find(const std::string& name) const {
    for (const Child& child : children) {
        if (ChildName::sameChild(child.name, name)) {
            return &child;
        }
    }
    return nullptr;
}

bool Children::save(const std::vector<Child>& list, int next, int moved, std::string& error) {
    std::map<std::string, int> values{{NEXT_KEY, next}};
    // 0 stands for no moved child. The key is then left out, and read() falls back to 0.
    if (moved != 0) {
        values[MOVED_KEY] = moved;
    }
    for (const Child& child : list) {
        values[NAME_PREFIX + child.name] = child.id;
    }
    engine::FileSettingsBackend index(root, INDEX_FILE);
    index.load(); // so that the generation replaced becomes the backup
    if (index.isSavingDisabled() || !index.save(values)) {
        error = "cannot write the list of children in " + root;
        return false;
    }
    // Reached only when the index was written, so after a failure this object still describes the
    // old list.
    children = list;
    nextId = next;
    movedId = moved;
    step();
    return true;
}

bool Children::hasNumberedFolders() const {
    std::error_code failure;
    // A folder that cannot be opened gives an empty loop here, and so the answer false.
    for (const auto& entry : std::filesystem::directory_iterator(root, failure)) {
        std::error_code ignored;
        if (entry.is_directory(ignored) && isNumberedFolder(entry.path().filename().string())) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Children::childFilesInDataFolder() const {
    std::vector<std::string> names;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(root, failure)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        // is_regular_file() follows links, so links are excluded separately: only real files in
        // the data folder are moved.
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored) && isChildFile(name)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder numbered at or past the next id is what an interrupted change began: it never
// held anybody's only copy, so it is made again from nothing.
bool Children::makeChildFolder(int id, std::string& error) {
    const std::string folder = folderFor(id);
    std::error_code failure;
    // A folder that does not exist is no error here. One that does must go first, since mkdir()
    // fails on an existing name.
    std::filesystem::remove_all(folder, failure);
    if (failure || ::mkdir(folder.c_str(), 0755) != 0 || !syncFolder(root)) {
        error =
            "cannot make the folder " + folder + ": " + (failure ? failure.message() : errorText());
        return false;
    }
    step();
    return true;
}

// Gives the files second names in the new folder and removes nothing: until the index is saved,
// the data folder remains the child's valid place. first belongs to the caller's copy of the list,
// so the new id does not count before that either.
bool Children::moveFirstChild(Child& first, int folderId, std::string& error) {
    if (!makeChildFolder(folderId, error)) {
        return false;
    }
    const std::string folder = folderFor(folderId);
    for (const std::string& name : childFilesInDataFolder()) {
        if (!linkOrCopy(root + "/" + name, folder + "/" + name, error)) {
            return false;
        }
        step();
    }
    // The names in the new folder must be on disk before the index points to it; otherwise a crash
    // could leave the child with an incomplete folder.
    if (!syncFolder(folder)) {
        error = "cannot sync the folder " + folder + ": " + errorText();
        return false;
    }
    first.id = folderId;
    return true;
}

// Once the index names the moved child's own folder, the data folder's copies of its files
// are only old names: removed where the moved folder holds the very same file.
void Children::removeLeftoversInDataFolder() {
    // With a child still living in the data folder, these files are its own and not leftovers.
    if (movedId == 0 || std::any_of(children.begin(), children.end(), [](const Child& child) {
            return child.id == IN_DATA_FOLDER;
        })) {
        return;
    }
    const std::string folder = folderFor(movedId);
    bool removed = false;
    for (const std::string& name : childFilesInDataFolder()) {
        const std::string old = root + "/" + name;
        // A file that differs from the one in the moved folder, or has no counterpart there, stays
        // where it is.
        if (sameFile(old, folder + "/" + name) && ::unlink(old.c_str()) == 0) {
            removed = true;
            step();
        }
    }
    if (removed) {
        syncFolder(root);
    }
}

// A numbered folder below the next id that the index no longer names belonged to a child
// whose removal was interrupted: it is kept aside as a removal keeps it.
void Children::keepOrphansAside() {
    // Ids from nextId on are left to makeChildFolder(), which clears them. With a next id of 4 and
    // an index naming 1 and 3, only child-2 is kept aside.
    for (int id = 1; id < nextId; ++id) {
        struct stat info {};
        const bool named = std::any_of(children.begin(), children.end(),
                                       [id](const Child& child) { return child.id == id; });
        if (!named && ::lstat(folderFor(id).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            keepAside(id);
        }
    }
}

std::string Children::keepAside(int id) {
    const std::string folder = folderFor(id);
    const std::string base = folder + ".removed-" + LocalDate::todayText();
    std::string keptAs = base;
    struct stat info {};
    // Looks for a free name: the plain dated one first, then the same with -2, -3 and so on, so
    // that two folders kept on one day do not collide. lstat() also sees a link that leads nowhere
    // as taken.
    for (int n = 2; ::lstat(keptAs.c_str(), &info) == 0; ++n) {
        keptAs = base + "-" + std::to_string(n);
    }
    if (::rename(folder.c_str(), keptAs.c_str()) != 0) {
        engine::logWarning("cannot keep %s aside: %s", folder.c_str(), errorText().c_str());
        // The empty text tells remove() that the move failed. load() ignores it, and since the
        // folder keeps its number, the next load() tries again.
        return "";
    }
    syncFolder(root);
    step();
    return keptAs;
}

Children::Outcome Children::add(const std::string& name, std::string& error) {
    const std::string problem = ChildName::problemWith(name);
    if (!problem.empty()) {
        error = problem;
        return Outcome::Refused;
    }
    if (const Child* existing = find(name)) {
        error = "there is already a child named " + existing->name;
        return Outcome::Refused;
    }
    // Everything below works on this copy, so a failure on the way leaves the current list as it
    // was.
    std::vector<Child> next = children;
    int id = nextId;
    if (next.empty()) {
        // The first name goes to the child whose progress is already in the data folder.
        next.push_back({name, IN_DATA_FOLDER});
        // No numbered folder was made, so the next id is passed on unchanged.
        return save(next, id, movedId, error) ? Outcome::Done : Outcome::Failed;
    }
    int moved = movedId;
    // A second child ends the sharing of the data folder. With a next id of 1, the first child's
    // files go to child-1 and moved becomes 1; the new child gets child-2, and the index is saved
    // with 3 as the next id.
    if (next.size() == 1 && next.front().id == IN_DATA_FOLDER) {
        if (!moveFirstChild(next.front(), id, error)) {
            return Outcome::Failed;
        }
        moved = id++;
    }
    if (!makeChildFolder(id, error)) {
        return Outcome::Failed;
    }
    next.push_back({name, id});
    // From here on the new folders count. Before it, the index still names the old places, and the
    // folders just made are cleared when their numbers are used again.
    if (!save(next, id + 1, moved, error)) {
        return Outcome::Failed;
    }
    // Only after the index is saved: earlier, the data folder's files would still be the ones in
    // force.
    removeLeftoversInDataFolder();
    return Outcome::Done;
}

Children::Outcome Children::rename(const std::string& oldName, const std::string& newName,
                                   std::string& error) {
    const Child* child = find(oldName);
    if (child == nullptr) {
        error = "there is no child named " + oldName;
        return Outcome::Refused;
    }
    const std::string problem = ChildName::problemWith(newName);
    if (!problem.empty()) {
        error = problem;
        return Outcome::Refused;
    }
    const Child* other = find(newName);
    // Finding the child itself is allowed, so that a name can be changed in case alone.
    if (other != nullptr && other != child) {
        error = "there is already a child named " + other->name;
        return Outcome::Refused;
    }
    std::vector<Child> next = children;
    // The copy has the same order, so the position in children fits it too. Only the name changes;
    // the folder goes by number and stays.
    next[static_cast<size_t>(child - children.data())].name = newName;
    return save(next, nextId, movedId, error) ? Outcome::Done : Outcome::Failed;
}

Children::Outcome Children::remove(const std::string& name, std::string& keptAs,
                                   std::string& error) {
    const Child* child = find(name);
    if (child == nullptr) {
        error = "there is no child named " + name;
        return Outcome::Refused;
    }
    if (children.size() == 1) {
        error = child->name + " is the only child: the game needs someone to play";
        return Outcome::Refused;
    }
    // Copied now, because save() replaces the list that child points into.
    const int id = child->id;
    std::vector<Child> next = children;
    next.erase(next.begin() + (child - children.data()));
    // The index first: a crash before the folder is moved leaves an orphan the next load
    // keeps aside, never a child whose folder is gone.
    if (!save(next, nextId, movedId, error)) {
        return Outcome::Failed;
    }
    keptAs = keepAside(id);
    // The child is already off the list although the result is Failed. Its folder is now an
    // orphan, which the next load() tries to keep aside again.
    if (keptAs.empty()) {
        error = "cannot keep the folder " + folderFor(id) + " aside";
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool Children::folderToPlay(const std::string& name, std::string& folder,
                            std::string& error) const {
    // No name is enough when there is no choice to make: an only child is taken, and with no
    // children yet the data folder itself is used.
    if (name.empty()) {
        if (children.size() > 1) {
            error = "several children: choose one with --child NAME";
            return false;
        }
        folder = children.empty() ? root : folderOf(children.front());
        return true;
    }
    const Child* child = find(name);
    if (child == nullptr) {
        error = "there is no child named " + name + " (--children lists them)";
        return false;
    }
    folder = folderOf(*child);
    return true;
}
