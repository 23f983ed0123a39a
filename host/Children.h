#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The children of one data folder, each with a folder of its own for its progress, history,
// game services and window state. The folder is named after a number the child keeps for
// good ("child-3"), never after its name, so no name can reach a path; the names are kept in
// an index ("children.txt", written crash-safely like the progress).
//
// A data folder with one child keeps its files where they are, in the data folder itself (with
// or without an index naming that child). Adding a second child moves the first one's files
// into its own folder: they are hard-linked (or copied) there first, then the index is replaced
// in one rename, then the old names are removed. Before the index is replaced the old layout is
// whole; after it, the new one; a run that finds leftovers of either finishes the change.
//
// Changes must be made with the data folder's lock held (host/DataFolder).
class Children {
public:
    static constexpr const char* INDEX_FILE = "children.txt";
    static constexpr const char* LOCK_FILE = "rekeneiland.lock";
    // The id of a child whose files are still in the data folder itself.
    static constexpr int IN_DATA_FOLDER = 0;

    struct Child {
        std::string name;
        int id = IN_DATA_FOLDER;
    };

    explicit Children(std::string dataDir);

    // Reads the index and tidies what an interrupted change left behind. False (with a line)
    // when the index cannot be read: nothing may be changed then.
    bool load(std::string& error);
    // Only reads the index, changing nothing: for readers while the game may be running.
    bool read(std::string& error);
    // In the order they were added.
    std::vector<Child> list() const;
    const std::string& dataDir() const { return root; }
    std::string folderOf(const Child& child) const;

    // Refused: the request breaks a rule (a bad or taken name, no such child); Failed: the
    // disk did not let it happen. Either way error says why in one line.
    enum class Outcome { Done, Refused, Failed };

    Outcome add(const std::string& name, std::string& error);
    Outcome rename(const std::string& oldName, const std::string& newName, std::string& error);
    // The child's folder is kept aside under a dated name; keptAs says where.
    Outcome remove(const std::string& name, std::string& keptAs, std::string& error);
    // The folder to play in: the named child's, or with no name the only child's (the data
    // folder itself when there is none yet). False with one line otherwise.
    bool folderToPlay(const std::string& name, std::string& folder, std::string& error) const;

    // Called after every change on disk; tests stop the process there.
    void setStepHook(std::function<void()> hook) { stepHook = std::move(hook); }

private:
    const Child* find(const std::string& name) const;
    bool save(const std::vector<Child>& children, int nextId, int movedId, std::string& error);
    bool moveFirstChild(Child& first, int folderId, std::string& error);
    bool makeChildFolder(int id, std::string& error);
    void removeLeftoversInDataFolder();
    void keepOrphansAside();
    // The folder's new path, or empty (logged) when it could not be moved.
    std::string keepAside(int id);
    std::vector<std::string> childFilesInDataFolder() const;
    bool hasNumberedFolders() const;
    std::string folderFor(int id) const;
    void step();

    std::string root;
    std::vector<Child> children;
    int nextId = 1;
    int movedId = 0; // the child moved out of the data folder, whose leftovers may be removed
    std::function<void()> stepHook;
};
