#pragma once

#include <functional>
#include <istream>
#include <string>

class ScriptHost;

// Runs script commands, one a line ('#' starts a comment):
//   wait FRAMES | seconds S | tap X Y | drag X1 Y1 X2 Y2 FRAMES | background | foreground
//   dump FILE | screenshot FILE | quit
class ScriptRunner {
public:
    static constexpr int EXIT_BAD_LINE = 2;

    using Screenshot = std::function<bool(const std::string& path, std::string& error)>;

    ScriptRunner(ScriptHost& host, Screenshot screenshot);

    // Returns the exit status: 0 when the script ended or quit, 2 for a bad line, 1 when a
    // command failed. With acknowledge, "ok" is printed after each command (interactive drivers).
    int run(std::istream& input, const std::string& sourceName, bool acknowledge);
    // Whether the script ended with a quit command (the run stops there).
    bool quitRequested() const { return quitSeen; }

private:
    // False with a message for a line that is not a command.
    bool execute(const std::string& line, bool& quit, int& status, std::string& message);

    ScriptHost& host;
    Screenshot takeScreenshot;
    bool quitSeen = false;
};
