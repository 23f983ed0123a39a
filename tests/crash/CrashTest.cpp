// Kills the headless host with SIGKILL at random moments while it plays and saves, restarting it
// on the same data folder each time. After every kill the progress file must load without damage
// and no progress may have gone backwards.
//   crash_test HEADLESS_BINARY [KILLS] [SEED]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/services/FileSettingsBackend.h"

// POSIX leaves it to the program to declare this variable; the host is started with the same
// environment as the test.
extern char** environ;

namespace {

using Progress = std::map<std::string, int>;

// Returns the id of the running host, or -1 when it could not be started. The caller must wait for
// the process. Its output goes to /dev/null, so the test's own messages stay readable.
pid_t startHost(const std::string& binary, const std::string& dataDir) {
    std::vector<std::string> words = {binary,       "--data-dir", dataDir,          "--lang", "en",
                                      "--autoplay", "90",         "--answer-delay", "0"};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away before the spawn
    // call. The list has to end with a null pointer.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, and pid is unspecified after a
    // failure, hence the reset to -1.
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The progress as the next launch reads it; damaged is set when anything was kept aside.
Progress readProgress(const std::string& dataDir, bool& damaged) {
    damaged = false;
    // The sink holds a reference to the caller's damaged flag, so the previous sink must be back
    // in place before this function returns. Lines at Warning or a lower level value count as
    // damage and are printed.
    engine::LogSink previous =
        engine::setLogSink([&damaged](engine::LogLevel level, const std::string& line) {
            if (level <= engine::LogLevel::Warning) {
                damaged = true;
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
        });
    Progress values = engine::FileSettingsBackend(dataDir).load();
    engine::setLogSink(std::move(previous));
    return values;
}

// The key whose value went down since the last look, or empty.
std::string wentBackwards(const Progress& before, const Progress& now) {
    // Walks the older values, so new keys are welcome while a vanished key counts as a loss. From
    // {a: 3} to {a: 2, b: 1} the result is "a"; from {a: 3} to {a: 3, b: 1} it is empty.
    for (const auto& [key, value] : before) {
        const auto found = now.find(key);
        if (found == now.end() || found->second < value) {
            return key;
        }
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash_test HEADLESS_BINARY [KILLS] [SEED]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const long kills = argc > 2 ? std::atol(argv[2]) : 100;
    // A given seed repeats the same series of delays, though the point each kill hits still
    // depends on the machine's timing.
    std::mt19937 dice(argc > 3 ? static_cast<unsigned>(std::atol(argv[3]))
                               : std::random_device{}());
    std::string pattern = (std::filesystem::temp_directory_path() / "reken-crash-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name from
    // here on.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "crash_test: no temporary folder\n");
        return 1;
    }
    const std::string dataDir = pattern;
    std::uniform_int_distribution<int> delayMs(5, 400);
    Progress last;
    long killed = 0, finished = 0, failures = 0;
    for (long round = 0; round < kills; ++round) {
        const pid_t pid = startHost(binary, dataDir);
        if (pid < 0) {
            std::fprintf(stderr, "crash_test: cannot start %s\n", binary.c_str());
            return 1;
        }
        // Each round draws a new delay from 5 to 400 ms, both included. A host that has already
        // ended keeps its process id until waitpid collects it, so the kill cannot hit another
        // process.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(dice)));
        ::kill(pid, SIGKILL);
        // The progress may be read only after the wait, when the host is surely gone and can write
        // no more. The status also tells a killed host from one that ended by itself.
        int status = 0;
        ::waitpid(pid, &status, 0);
        (WIFSIGNALED(status) ? killed : finished) += 1;
        bool damaged = false;
        const Progress now = readProgress(dataDir, damaged);
        // In the first round last is empty, so no key can have gone backwards yet.
        const std::string back = wentBackwards(last, now);
        if (damaged || !back.empty()) {
            std::fprintf(stderr, "crash_test: after kill %ld: %s\n", round + 1,
                         damaged ? "the progress file was damaged"
                                 : ("'" + back + "' went backwards").c_str());
            ++failures;
        }
        // The new values become the measure even after a failure, so one loss is reported once and
        // not again in each later round.
        last = now;
    }
    const auto unlock = last.find("unlocklevel");
    std::printf("crash_test: %ld runs, %ld killed, %ld ended before the kill, %ld failures; "
                "unlock level %d, %zu keys\n",
                kills, killed, finished, failures, unlock != last.end() ? unlock->second : 0,
                last.size());
    std::filesystem::remove_all(dataDir);
    return failures == 0 ? 0 : 1;
}
