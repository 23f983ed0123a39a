// The desktop host: the game in a window.
#include <cstdio>

#include "desktop/DesktopHost.h"
#include "desktop/DesktopOptions.h"
#include "host/SaveWatch.h"
#include "host/ScriptRunner.h"

namespace {

// The exit status of a run whose progress could not be kept.
constexpr int EXIT_NOT_SAVED = 3;

} // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    std::string error;
    switch (options.parse(argc, argv, error)) {
    case DesktopOptions::Parsed::Help:
        std::fputs(DesktopOptions::usage().c_str(), stdout);
        return 0;
    case DesktopOptions::Parsed::Error:
        std::fprintf(stderr, "rekeneiland: %s\n%s", error.c_str(), DesktopOptions::usage().c_str());
        return 2;
    case DesktopOptions::Parsed::Run:
        break;
    }
    // A script that cannot be read fails before any window opens.
    if (!options.script.empty() && !ScriptRunner::checkReadable(options.script, error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return 2;
    }
    DesktopHost host(options);
    if (!host.start(error)) {
        std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        return 1;
    }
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
    if (SaveWatch::failedSaves() > 0) {
        std::fprintf(stderr, "rekeneiland: the progress could not be saved in %s\n",
                     host.getDataDir().c_str());
        if (status == 0) {
            status = EXIT_NOT_SAVED;
        }
    }
    return status;
}
