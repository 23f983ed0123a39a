#pragma once

#include <cstdio>
#include <string>

#include "engine/base/Log.h"

// Where a native host's log lines go. Warnings and errors always reach standard error, marked
// with the program's name and the level, and so do info lines, marked with the name only; with a
// log file ("-": standard error) every line is written there as well, as the game wrote it.
class LogOutput {
public:
    explicit LogOutput(std::string programName);
    ~LogOutput();
    LogOutput(const LogOutput&) = delete;
    LogOutput& operator=(const LogOutput&) = delete;

    // Installs the sink; false with a message when the log file cannot be written.
    bool open(const std::string& logFile, std::string& error);
    // Puts the sink that was there before back (the file is closed).
    void close();

private:
    std::string program;
    std::FILE* file = nullptr;
    bool installed = false;
    engine::LogSink previous;
};
