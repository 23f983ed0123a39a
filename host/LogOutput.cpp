/*
 * Routes the engine's log lines through a sink that writes to an optional file and to standard
 * error. open() first undoes an earlier open(), then keeps the sink it replaces so that close()
 * can put it back; the destructor closes too.
 */
#include "host/LogOutput.h"

#include <cerrno>
#include <cstring>

LogOutput::LogOutput(std::string programName) : program(std::move(programName)) {}

LogOutput::~LogOutput() {
    close();
}

bool LogOutput::open(const std::string& logFile, std::string& error) {
    close();
    if (logFile == "-") {
        file = stderr;
    } else if (!logFile.empty()) {
        file = std::fopen(logFile.c_str(), "w");
        if (file == nullptr) {
            error = "cannot write the log file " + logFile + ": " + std::strerror(errno);
            return false;
        }
        // Each line reaches the file as it is logged: it can be followed while the game runs,
        // and a crash loses nothing.
        std::setvbuf(file, nullptr, _IOLBF, 0);
    }
    // The sink captures copies of the file pointer and the name, not this object. When the file is
    // standard error itself, the marked copy is left out so no line appears twice.
    std::FILE* all = file;
    const std::string name = program;
    previous = engine::setLogSink([all, name](engine::LogLevel level, const std::string& line) {
        if (all != nullptr) {
            std::fputs(line.c_str(), all);
            std::fputc('\n', all);
        }
        if (level <= engine::LogLevel::Warning && all != stderr) {
            std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), engine::logLevelName(level),
                         line.c_str());
        } else if (level == engine::LogLevel::Info && all != stderr) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
        }
    });
    installed = true;
    return true;
}

void LogOutput::close() {
    // The old sink goes back before the file is closed, or a line logged in between would be
    // written to a closed file.
    if (installed) {
        engine::setLogSink(std::move(previous));
        installed = false;
    }
    if (file != nullptr && file != stderr) {
        std::fclose(file);
    }
    file = nullptr;
}
