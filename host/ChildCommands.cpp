/*
 * Turns the parsed child options into calls on Children and its outcomes into exit statuses. run()
 * prints the list or makes one change, while the two folder methods only choose where a child's
 * files are. Both of these share chooseFolder() and differ in how they get the list:
 * folderToRead() uses read(), which changes nothing, and folderToPlay() uses load(), which also
 * tidies up after interrupted changes.
 */
#include "host/ChildCommands.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "host/Children.h"
#include "host/DataFolder.h"

namespace {

int statusOf(Children::Outcome outcome) {
    switch (outcome) {
    case Children::Outcome::Done:
        return 0;
    case Children::Outcome::Refused:
        return ChildCommands::EXIT_REFUSED;
    case Children::Outcome::Failed:
        break;
    }
    return ChildCommands::EXIT_FAILED;
}

} // namespace

int ChildCommands::run(const ChildOptions& options, const std::string& dataDir, std::FILE* out,
                       std::string& error) {
    Children children(dataDir);
    if (options.listing) {
        // Only reads: it may run while the game plays.
        if (!children.read(error)) {
            return EXIT_FAILED;
        }
        for (const Children::Child& child : children.list()) {
            std::fprintf(out, "%s\n", child.name.c_str());
        }
        return 0;
    }
    DataFolder folder;
    // The folder is opened before load(), which may already move or delete files, and the object
    // stays in scope until the change is done.
    if (!folder.open(dataDir, error) || !children.load(error)) {
        return EXIT_FAILED;
    }
    if (options.adding) {
        return statusOf(children.add(options.add, error));
    }
    if (options.renaming) {
        return statusOf(children.rename(options.renameFrom, options.renameTo, error));
    }
    std::string keptAs;
    // Reached for whatever is left, without testing the removing flag: ChildOptions::check()
    // limits the changes to one, but the caller must make sure there is one.
    const int status = statusOf(children.remove(options.remove, keptAs, error));
    if (status == 0) {
        std::fprintf(out, "%s's folder is kept as %s\n", options.remove.c_str(), keptAs.c_str());
    }
    return status;
}

namespace {

int chooseFolder(const ChildOptions& options, Children& children, std::string& folder,
                 std::string& error) {
    // Children::folderToPlay() takes an empty name as no choice and would pick an only child, so
    // an empty name given on purpose is refused first.
    if (options.choosing && options.child.empty()) {
        error = "--child needs a name";
        return ChildCommands::EXIT_REFUSED;
    }
    return children.folderToPlay(options.child, folder, error) ? 0 : ChildCommands::EXIT_REFUSED;
}

} // namespace

int ChildCommands::folderToRead(const ChildOptions& options, const std::string& dataDir,
                                std::string& folder, std::string& error) {
    Children children(dataDir);
    return children.read(error) ? chooseFolder(options, children, folder, error) : EXIT_FAILED;
}

int ChildCommands::folderToPlay(const ChildOptions& options, const std::string& dataDir,
                                std::string& folder, std::string& error) {
    Children children(dataDir);
    if (!children.load(error)) {
        return EXIT_FAILED;
    }
    if (const int status = chooseFolder(options, children, folder, error)) {
        return status;
    }
    // An existing folder is the usual case, not an error. Only the last level is made, so the data
    // folder itself must exist.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return EXIT_FAILED;
    }
    return 0;
}
