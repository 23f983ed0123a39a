#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// While one lives, the lines its thread logs are kept in it instead of reaching the sink, which
// belongs to the game thread: work beside the game hands them over to be logged there. Captures
// on one thread nest; the innermost keeps the lines.
class LogCapture {
public:
    using Line = std::pair<LogLevel, std::string>;

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines kept so far, in order; the capture goes on empty.
    std::vector<Line> take();
    // Logs lines kept earlier, on the calling thread, as they were logged.
    static void replay(const std::vector<Line>& lines);

    // The capture of the calling thread, or nullptr.
    static LogCapture* current();
    void keep(LogLevel level, const std::string& line) { lines.emplace_back(level, line); }

private:
    std::vector<Line> lines;
    LogCapture* outer;
};

} // namespace engine
