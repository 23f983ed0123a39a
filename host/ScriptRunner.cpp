/*
 * Reads a script line by line, turns each line into a Command and carries it out on a ScriptHost.
 * parse() checks the words against one table of commands, so execute() can index and convert the
 * numbers without checking them again. run() joins the two and stops at a bad line, a failed
 * command or quit. runFile() chooses between standard input and a file.
 */
#include "host/ScriptRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

#include "engine/core/KeyEvent.h"
#include "host/CommandLine.h"
#include "host/ScriptHost.h"

namespace {

constexpr double MAX_DESIGN_COORDINATE = 100000;
// Keeps the frame counts within int, which execute() casts them to.
constexpr double MAX_FRAMES = 10000000;
constexpr double MAX_NOTCHES = 1000;

enum class Kind { Coordinate, Frames, PositiveFrames, Seconds, Notches };

struct Syntax {
    const char* name;
    const char* arguments; // as the usage names them
    std::vector<Kind> kinds;
    bool takesPath = false;
};

// Each entry lists its number kinds in the order of the words. "key" is absent because its name
// may span several words. A new entry also needs a branch in execute(), which otherwise reports
// success without doing anything.
const std::vector<Syntax>& syntaxes() {
    static const std::vector<Syntax> all = {
        {"wait", "FRAMES", {Kind::Frames}},
        {"seconds", "S", {Kind::Seconds}},
        {"tap", "X Y", {Kind::Coordinate, Kind::Coordinate}},
        {"drag",
         "X1 Y1 X2 Y2 FRAMES",
         {Kind::Coordinate, Kind::Coordinate, Kind::Coordinate, Kind::Coordinate,
          Kind::PositiveFrames}},
        {"wheel", "DY", {Kind::Notches}},
        {"background", "", {}},
        {"foreground", "", {}},
        {"dump", "FILE", {}, true},
        {"screenshot", "FILE", {}, true},
        {"quit", "", {}},
    };
    return all;
}

std::vector<std::string> words(const std::string& line) {
    // A '#' starts a comment anywhere, even inside a word: "tap 10 20 # start" gives three words.
    // Splitting at white space means a path cannot contain spaces.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// Why a word is not what its place asks for, or empty.
std::string checkNumber(const std::string& word, Kind kind, double& value) {
    if (!CommandLine::parseNumber(word, value)) {
        return "'" + word + "' is not a number";
    }
    switch (kind) {
    case Kind::Coordinate:
        return std::fabs(value) <= MAX_DESIGN_COORDINATE ? "" : "'" + word + "' is out of range";
    case Kind::Seconds:
        // Time is limited by the frames it becomes at 60 per second, so the longest wait is about
        // 166,666 seconds.
        return value >= 0 && value * 60 <= MAX_FRAMES ? "" : "'" + word + "' is not a time to wait";
    case Kind::Notches:
        return std::fabs(value) <= MAX_NOTCHES ? "" : "'" + word + "' is out of range";
    case Kind::Frames:
    case Kind::PositiveFrames:
        break;
    }
    // "wait 0" is allowed, but a drag needs at least one frame, since ScriptHost::drag() moves the
    // touch once per frame. Fractions such as 2.5 fail the comparison with their floor.
    const double least = kind == Kind::PositiveFrames ? 1 : 0;
    if (value < least || value > MAX_FRAMES || value != std::floor(value)) {
        return "'" + word + "' is not a frame count";
    }
    return "";
}

// "key NAME": the engine's key names, some of two words ("Keypad Enter").
bool parseKey(const std::vector<std::string>& w, ScriptRunner::Command& command, std::string& why) {
    if (w.size() < 2) {
        why = "key needs NAME";
        return false;
    }
    // Words are joined with single spaces, so extra spaces between the parts of a key name do not
    // matter.
    std::string name = w[1];
    for (size_t i = 2; i < w.size(); ++i) {
        name += " " + w[i];
    }
    if (!engine::KeyEvent::isKnownName(name)) {
        why = "unknown key '" + name + "'";
        return false;
    }
    command.name = "key";
    command.keyName = name;
    return true;
}

} // namespace

// A blank or comment-only line is valid and leaves the command's name empty, which run() takes as
// nothing to do. The command is reset first, so nothing from an earlier line remains in it.
bool ScriptRunner::parse(const std::string& line, Command& command, std::string& why) {
    command = Command{};
    const std::vector<std::string> w = words(line);
    if (w.empty()) {
        return true;
    }
    if (w[0] == "key") {
        return parseKey(w, command, why);
    }
    for (const Syntax& syntax : syntaxes()) {
        if (w[0] != syntax.name) {
            continue;
        }
        // The word count must match exactly: drag wants five words after its name, dump one.
        const size_t wanted = syntax.kinds.size() + (syntax.takesPath ? 1 : 0);
        if (w.size() - 1 != wanted) {
            why = wanted == 0 ? std::string(syntax.name) + " takes no arguments"
                              : std::string(syntax.name) + " needs " + syntax.arguments;
            return false;
        }
        for (size_t i = 0; i < syntax.kinds.size(); ++i) {
            double value = 0;
            why = checkNumber(w[i + 1], syntax.kinds[i], value);
            if (!why.empty()) {
                return false;
            }
            command.numbers.push_back(value);
        }
        if (syntax.takesPath) {
            command.path = w[1];
        }
        // The name is set last, so a line that fails a check leaves it empty.
        command.name = syntax.name;
        return true;
    }
    why = "unknown command " + w[0];
    return false;
}

ScriptRunner::ScriptRunner(ScriptHost& scriptHost, Screenshot screenshot)
    : host(scriptHost), takeScreenshot(std::move(screenshot)) {}

// Expects a command that parse() accepted, because the numbers are indexed without a size check.
// The result is false only when a dump or screenshot fails, with the reason in message.
bool ScriptRunner::execute(const Command& command, bool& quit, std::string& message) {
    const std::vector<double>& n = command.numbers;
    const std::string& name = command.name;
    if (name == "wait") {
        host.advanceFrames(static_cast<int>(n[0]));
    } else if (name == "seconds") {
        // Rounds to the nearest frame: 0.5 seconds gives 30 frames, 0.01 gives 1 and 0.005 gives
        // 0.
        host.advanceFrames(static_cast<int>(std::lround(n[0] * 60)));
    } else if (name == "tap") {
        host.tap({static_cast<float>(n[0]), static_cast<float>(n[1])});
    } else if (name == "drag") {
        const engine::Vec2 from{static_cast<float>(n[0]), static_cast<float>(n[1])};
        const engine::Vec2 to{static_cast<float>(n[2]), static_cast<float>(n[3])};
        host.drag(from, to, static_cast<long>(n[4]));
    } else if (name == "key") {
        host.key(command.keyName);
    } else if (name == "wheel") {
        host.wheel(static_cast<float>(n[0]));
    } else if (name == "background") {
        host.enterBackground();
    } else if (name == "foreground") {
        host.enterForeground();
    } else if (name == "dump") {
        return host.writeDump(command.path, message);
    } else if (name == "screenshot") {
        if (!takeScreenshot) {
            message = "screenshot: this build of the host has no renderer";
            return false;
        }
        return takeScreenshot(command.path, message);
    } else if (name == "quit") {
        quit = true;
    }
    return true;
}

// Returns EXIT_BAD_LINE for a line that does not parse, 1 for a command that fails, and 0 at quit
// or the end of the input. Lines before a bad one have already been carried out, since each is
// parsed just before it runs.
int ScriptRunner::run(std::istream& input, const std::string& sourceName, bool acknowledge) {
    int lineNumber = 0;
    for (std::string line; std::getline(input, line);) {
        ++lineNumber;
        Command command;
        std::string message;
        if (!parse(line, command, message)) {
            std::fprintf(stderr, "%s:%d: bad script line: %s (%s)\n", sourceName.c_str(),
                         lineNumber, line.c_str(), message.c_str());
            return EXIT_BAD_LINE;
        }
        bool quit = false;
        const bool done = command.name.empty() || execute(command, quit, message);
        if (!done) {
            std::fprintf(stderr, "%s:%d: %s\n", sourceName.c_str(), lineNumber, message.c_str());
            // A failed command sets quitSeen just as quit does; a bad line leaves it unchanged.
            quitSeen = true;
            return 1;
        }
        // Blank lines and quit are acknowledged too, so the sender gets one "ok" per line that
        // succeeded. The flush lets it arrive at once when the output is a pipe.
        if (acknowledge) {
            std::printf("ok\n");
            std::fflush(stdout);
        }
        if (quit) {
            quitSeen = true;
            return 0;
        }
    }
    return 0;
}

bool ScriptRunner::checkReadable(const std::string& path, std::string& error) {
    if (path == "-") {
        return true;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read the script " + path + ": " + std::strerror(errno);
        return false;
    }
    // Folders are refused separately because opening one as a stream can succeed on some systems
    // and only fail at the first read.
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read the script " + path + ": it is a folder";
        return false;
    }
    std::ifstream probe(path);
    if (!probe) {
        error = "cannot read the script " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int ScriptRunner::runFile(const std::string& path) {
    if (path == "-") {
        return run(std::cin, "stdin", true);
    }
    std::string error;
    if (!checkReadable(path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return EXIT_BAD_LINE;
    }
    std::ifstream file(path);
    const int status = run(file, path, false);
    // getline() ends the loop in the same way for a read error as for the end of the file, so
    // bad() tells them apart. An earlier failure keeps its own status.
    if (status == 0 && file.bad()) {
        std::fprintf(stderr, "cannot read the script %s to its end\n", path.c_str());
        return 1;
    }
    return status;
}
