#include <cstdio>
#include <fstream>
#include <iostream>

#include "headless/AutoPlayer.h"
#include "headless/HeadlessHost.h"
#include "headless/HeadlessOptions.h"
#include "headless/ScriptRunner.h"

int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        if (!error.empty()) {
            std::fprintf(stderr, "headless: %s\n", error.c_str());
        }
        std::fputs(HeadlessOptions::usage().c_str(), stderr);
        return error.empty() ? 0 : 2;
    }
    HeadlessHost host(options);
    if (!host.start(error)) {
        std::fprintf(stderr, "headless: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    if (!options.script.empty()) {
        ScriptRunner runner(host, {});
        if (options.script == "-") {
            status = runner.run(std::cin, "stdin", true);
        } else {
            std::ifstream file(options.script);
            if (!file) {
                std::fprintf(stderr, "headless: cannot read the script %s\n", options.script.c_str());
                return 2;
            }
            status = runner.run(file, options.script, false);
        }
    }
    if (status == 0 && options.autoplayLevels > 0) {
        AutoPlayer player(host, options.answerDelay, options.mistakes);
        if (!player.play(options.autoplayLevels, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        }
        std::printf("%s\n", player.summary().c_str());
    }
    host.shutdown();
    return status;
}
