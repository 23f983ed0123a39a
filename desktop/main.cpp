// The desktop host: the game in a window.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "desktop/DesktopHost.h"
#include "desktop/DesktopOptions.h"
#include "host/ChildCommands.h"
#include "host/FolderFamily.h"
#include "host/HistoryExport.h"
#include "host/HostEnvironment.h"
#include "host/SaveWatch.h"
#include "host/ScriptRunner.h"

namespace {

// The exit status of a run whose progress could not be kept.
constexpr int EXIT_NOT_SAVED = 3;

// With C linkage this names the C library's own variable, although it is declared inside an
// unnamed namespace.
extern "C" char** environ;

// The desktop's default browser, when there is a desktop; the path was printed either way.
void openInBrowser(const std::string& path) {
    // A variable that is set but empty counts as no desktop, as does one that is not set.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
        return;
    }
    // posix_spawnp wants writable char pointers, so the program's name lives in a string of its
    // own. The path goes in as a single argument without a shell, so spaces in it need no quoting.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "rekeneiland: cannot start xdg-open; open the file yourself\n");
        return;
    }
    // Waits until xdg-open itself ends, so that it does not stay behind as a zombie process.
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The folder given on the command line wins. The result can be empty when there is no default
// either, so callers check it before use.
std::string dataFolderOf(const DesktopOptions& options) {
    return options.dataDir.empty() ? HostEnvironment::defaultDataDir() : options.dataDir;
}

// The status of the child command becomes the exit status of the program.
int changeChildren(const DesktopOptions& options) {
    const std::string root = dataFolderOf(options);
    if (root.empty()) {
        std::fprintf(stderr, "rekeneiland: no data folder: HOME is not set; give --data-dir\n");
        return 1;
    }
    std::string error;
    const int status = ChildCommands::run(options.children, root, stdout, error);
    if (status != 0) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
    }
    return status;
}

// Writes the history report for one child or for the family, prints its path and then tries to
// open it. A browser that does not start leaves the status at 0, because the report has been
// written.
int writeReport(const DesktopOptions& options) {
    const std::string root = dataFolderOf(options);
    if (root.empty()) {
        std::fprintf(stderr, "rekeneiland: no data folder: HOME is not set; give --data-dir\n");
        return 1;
    }
    std::string error, dataDir;
    // Several children and none named: the family page.
    const bool family = !options.children.choosing && FolderFamily(root).names().size() > 1;
    // The family page reads from the root itself. Otherwise folderToRead picks the folder, and a
    // status other than 0 ends the run with that status.
    if (family) {
        dataDir = root;
    } else if (const int status =
                   ChildCommands::folderToRead(options.children, root, dataDir, error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return status;
    }
    // A file named by the user is used as given; only the default place has its folder made first.
    // An error in making it is ignored here, since writing the report then fails with a message of
    // its own.
    std::string path = options.reportFile;
    if (path.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(dataDir, ignored);
        path = dataDir + "/" + HistoryExport::REPORT_FILE;
    }
    const std::string language =
        !options.language.empty() ? options.language : HostEnvironment::localeLanguage();
    if (family ? !HistoryExport::writeFamilyReport(root, path, language, error)
               : !HistoryExport::writeReport(dataDir, path, language, error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return 1;
    }
    std::error_code ignored;
    // With an error code, absolute() returns an empty path on failure instead of throwing; the
    // path is then shown and opened as it was given.
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    std::printf("%s\n", absolute.empty() ? path.c_str() : absolute.c_str());
    // Output to a pipe is buffered, and openInBrowser() may wait a while; flushing lets a reader
    // have the path before that.
    std::fflush(stdout);
    openInBrowser(absolute.empty() ? path : absolute.string());
    return 0;
}

} // namespace

// The options that only print or change something are handled first and return before a host
// exists. If several are given, version goes before changes to children, and those before the
// report. Exit status 2 stands for bad arguments or an unreadable script.
int main(int argc, char** argv) {
    DesktopOptions options;
    std::string error;
    switch (options.parse(argc, argv, error)) {
    case CommandLine::Result::Help:
        std::fputs(DesktopOptions::usage().c_str(), stdout);
        return 0;
    case CommandLine::Result::Error:
        std::fprintf(stderr, "rekeneiland: %s\n%s", error.c_str(), DesktopOptions::usage().c_str());
        return 2;
    case CommandLine::Result::Run:
        break;
    }
    if (options.version) {
        std::printf("%s\n", DesktopOptions::versionLine().c_str());
        return 0;
    }
    if (options.children.changes() > 0) {
        return changeChildren(options);
    }
    if (options.report) {
        return writeReport(options);
    }
    // A script that cannot be read fails before any window opens.
    if (!options.script.empty() && !ScriptRunner::checkReadable(options.script, error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return 2;
    }
    DesktopHost host(options);
    if (!host.start(error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return host.startFailureStatus();
    }
    // The first failure decides the exit status: the checks after shutdown replace it only while
    // it is 0. A script that ends with 1 still exits with 1 when saving fails as well, though the
    // message about the progress is printed too.
    int status = 0;
    if (options.script.empty()) {
        host.run();
    } else {
        ScriptRunner runner(host, [&host](const std::string& path, std::string& failure) {
            return host.screenshot(path, failure);
        });
        status = runner.runFile(options.script);
    }
    host.shutdown();
    if (host.didStartAgainFail() && status == 0) {
        status = 1;
    }
    // Comes after shutdown() and before progressKept() is asked, so that the answer covers the
    // whole run.
    host.noticeFailedSave();
    if (!SaveWatch::progressKept()) {
        std::fprintf(stderr, "rekeneiland: the progress could not be saved in %s\n",
                     host.getDataDir().c_str());
        if (status == 0) {
            status = EXIT_NOT_SAVED;
        }
    }
    return status;
}
