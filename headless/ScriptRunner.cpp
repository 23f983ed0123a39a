/*
 * Reads a script line by line and turns each line into calls on the host. A line is cut into
 * words, matched by command name and argument count, and its numbers are checked before the host
 * is touched. A line that does not parse ends the script with EXIT_BAD_LINE, while a command that
 * fails ends it with status 1; what earlier lines did to the game stays done.
 */
#include "headless/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "headless/ScriptHost.h"

namespace {

constexpr double MAX_DESIGN_COORDINATE = 100000;
constexpr long MAX_FRAMES = 10000000;

std::vector<std::string> words(const std::string& line) {
    std::string content = line.substr(0, line.find('#'));
    std::istringstream in(content);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

bool toNumber(const std::string& text, double& value) {
    std::istringstream in(text);
    in >> value;
    // Reaching the end is what refuses 12x, where the x stays unread.
    return !in.fail() && in.eof() && std::isfinite(value);
}

bool toCoordinate(const std::string& text, float& value) {
    double number = 0;
    if (!toNumber(text, number) || std::fabs(number) > MAX_DESIGN_COORDINATE) {
        return false;
    }
    value = static_cast<float>(number);
    return true;
}

bool toFrames(const std::string& text, long& frames) {
    double number = 0;
    // Going through a double accepts 1e3 as 1000; the floor test refuses 2.5. The upper limit also
    // keeps the later cast to int in range.
    if (!toNumber(text, number) || number < 0 || number > MAX_FRAMES ||
        number != std::floor(number)) {
        return false;
    }
    frames = static_cast<long>(number);
    return true;
}

} // namespace

ScriptRunner::ScriptRunner(ScriptHost& scriptHost, Screenshot screenshot)
    : host(scriptHost), takeScreenshot(std::move(screenshot)) {}

// quit, status and message are written only when a command needs them, so the caller sets their
// starting values for each line.
bool ScriptRunner::execute(const std::string& line, bool& quit, int& status, std::string& message) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) {
        return true;
    }
    const std::string& command = w[0];
    const size_t arguments = w.size() - 1;
    long frames = 0;
    // A bad frame count fails this condition, matches no other command and ends in the final else
    // as a bad line.
    if (command == "wait" && arguments == 1 && toFrames(w[1], frames)) {
        host.advanceFrames(static_cast<int>(frames));
    } else if (command == "seconds" && arguments == 1) {
        double seconds = 0;
        if (!toNumber(w[1], seconds) || seconds < 0 || seconds * 60 > MAX_FRAMES) {
            return false;
        }
        // 60 frames make a second: 0.5 gives 30 frames, and 0.01 gives 0.6, rounded to 1.
        host.advanceFrames(static_cast<int>(std::lround(seconds * 60)));
    } else if (command == "tap" && arguments == 2) {
        float x = 0, y = 0;
        if (!toCoordinate(w[1], x) || !toCoordinate(w[2], y)) {
            return false;
        }
        host.tap({x, y});
    } else if (command == "drag" && arguments == 5) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!toCoordinate(w[1], x1) || !toCoordinate(w[2], y1) || !toCoordinate(w[3], x2) ||
            !toCoordinate(w[4], y2) || !toFrames(w[5], frames) || frames < 1) {
            return false;
        }
        host.touchDown({x1, y1});
        // The frame comes before each move. From x 0 to 100 in 4 frames the moves land on 25, 50,
        // 75 and 100, so the finger is at the end before it lifts. Zero frames were refused above,
        // as t divides by them.
        for (long i = 1; i <= frames; ++i) {
            host.advanceFrames(1);
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            host.touchMove({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
        }
        host.touchUp({x2, y2});
    } else if (command == "background" && arguments == 0) {
        host.enterBackground();
    } else if (command == "foreground" && arguments == 0) {
        host.enterForeground();
    } else if (command == "dump" && arguments == 1) {
        if (!host.writeDump(w[1], message)) {
            status = 1;
            quit = true;
        }
    } else if (command == "screenshot" && arguments == 1) {
        if (!takeScreenshot) {
            message = "screenshot: this build of the headless host has no renderer";
            status = 1;
            quit = true;
        } else if (!takeScreenshot(w[1], message)) {
            status = 1;
            quit = true;
        }
    } else if (command == "quit" && arguments == 0) {
        quit = true;
    } else {
        return false;
    }
    return true;
}

int ScriptRunner::run(std::istream& input, const std::string& sourceName, bool acknowledge) {
    int lineNumber = 0;
    for (std::string line; std::getline(input, line);) {
        ++lineNumber;
        bool quit = false;
        int status = 0;
        std::string message;
        if (!execute(line, quit, status, message)) {
            std::fprintf(stderr, "%s:%d: bad script line: %s\n", sourceName.c_str(), lineNumber,
                         line.c_str());
            return EXIT_BAD_LINE;
        }
        if (!message.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", sourceName.c_str(), lineNumber, message.c_str());
        }
        if (acknowledge) {
            std::printf("ok\n");
            // Piped output is buffered; without the flush a driver waiting for ok would hang.
            std::fflush(stdout);
        }
        if (quit) {
            quitSeen = true;
            return status;
        }
    }
    return 0;
}
