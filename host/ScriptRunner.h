#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

class ScriptHost;

// Runs script commands, one a line ('#' starts a comment):
//   wait FRAMES | seconds S | tap X Y | drag X1 Y1 X2 Y2 FRAMES | key NAME | background
//   foreground | dump FILE | screenshot FILE | quit
class ScriptRunner {
public:
    static constexpr int EXIT_BAD_LINE = 2;

    using Screenshot = std::function<bool(const std::string& path, std::string& error)>;

    // One line read: its command and checked arguments, or why it is not a command.
    struct Command {
        std::string name; // empty: a blank or comment line
        std::vector<double> numbers;
        std::string path;    // for dump and screenshot
        std::string keyName; // for key
    };
    static bool parse(const std::string& line, Command& command, std::string& why);

    ScriptRunner(ScriptHost& host, Screenshot screenshot);

    // Returns the exit status: 0 when the script ended or quit, 2 for a bad line, 1 when a
    // command failed. With acknowledge, "ok" is printed after each command (interactive drivers).
    int run(std::istream& input, const std::string& sourceName, bool acknowledge);
    // The script in a file ("-": standard input, acknowledged line by line), with the same
    // statuses; a file that cannot be read is status 2 with a message.
    int runFile(const std::string& path);
    // Whether a script file can be read (checked before a window opens); false with a message.
    static bool checkReadable(const std::string& path, std::string& error);
    // Whether the script ended with a quit command (the run stops there).
    bool quitRequested() const { return quitSeen; }

private:
    // Runs a parsed command; false with a message when it failed.
    bool execute(const Command& command, bool& quit, std::string& message);

    ScriptHost& host;
    Screenshot takeScreenshot;
    bool quitSeen = false;
};
