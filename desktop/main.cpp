// The desktop host: the game in a window.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "desktop/DesktopHost.h"
#include "desktop/DesktopOptions.h"
#include "headless/ScriptRunner.h"

namespace {

int runScript(DesktopHost& host, std::istream& in, const std::string& sourceName) {
    ScriptRunner runner(host, [&host](const std::string& path, std::string& error) {
        return host.screenshot(path, error);
    });
    return runner.run(in, sourceName, false);
}

} // namespace

int main(int argc, char** argv) {
    DesktopOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        if (!error.empty()) {
            std::fprintf(stderr, "rekeneiland: %s\n", error.c_str());
        }
        std::fputs(DesktopOptions::usage().c_str(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 1;
    }
    // A script that cannot be read fails before any window opens.
    std::ifstream scriptFile;
    if (!options.script.empty() && options.script != "-") {
        scriptFile.open(options.script);
        if (!scriptFile) {
            std::fprintf(stderr, "rekeneiland: cannot read the script %s\n",
                         options.script.c_str());
            return 1;
        }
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
        const bool fromStdin = options.script == "-";
        status = runScript(host, fromStdin ? std::cin : scriptFile,
                           fromStdin ? "stdin" : options.script);
    }
    host.shutdown();
    return status;
}
