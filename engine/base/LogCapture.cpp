/*
 * Links the captures of each thread into a stack through a thread-local pointer.
 */
#include "engine/base/LogCapture.h"

namespace engine {

namespace {
thread_local LogCapture* innermost = nullptr;
} // namespace

LogCapture::LogCapture() : outer(innermost) {
    innermost = this;
}

// Captures must end in the reverse order of their creation, on the thread that made them, or the
// pointer would name the wrong one.
LogCapture::~LogCapture() {
    innermost = outer;
}

std::vector<LogCapture::Line> LogCapture::take() {
    return std::exchange(lines, {});
}

void LogCapture::replay(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        // Passed as an argument, so a percent sign in the line is not read as a conversion.
        logAt(line.first, "%s", line.second.c_str());
    }
}

LogCapture* LogCapture::current() {
    return innermost;
}

} // namespace engine
