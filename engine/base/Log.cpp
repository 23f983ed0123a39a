/*
 * Formats printf-style messages and routes each finished line to one place: the calling thread's
 * innermost LogCapture if there is one, otherwise the process-wide sink. The variadic functions
 * only wrap their arguments and meet in logAtv, which formats and emits. The sink has no lock, so
 * replacing it and logging without a capture belong on the same thread.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/base/LogCapture.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {
LogSink& currentSink() {
    // Built on first use, so logging works even from another file's static initialisation. Lower
    // enum values are more severe, hence the comparison lets Error and Warning through.
    static LogSink sink = [](LogLevel level, const std::string& line) {
        if (level <= LogLevel::Warning) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    };
    return sink;
}

void emit(LogLevel level, const std::string& line) {
    // A capture takes the line before the sink is even looked at, which keeps worker threads away
    // from the shared sink.
    if (LogCapture* capture = LogCapture::current()) {
        capture->keep(level, line);
        return;
    }
    LogSink& sink = currentSink();
    if (sink) {
        sink(level, line);
    }
}

// Priorities above 6 also count as errors, and whatever is below 4 becomes Debug: 7 gives Error, 2
// gives Debug.
LogLevel levelOfAndroidPriority(int priority) {
    if (priority >= ANDROID_LOG_ERROR_LEVEL) {
        return LogLevel::Error;
    }
    if (priority == ANDROID_LOG_WARN_LEVEL) {
        return LogLevel::Warning;
    }
    return priority == ANDROID_LOG_INFO_LEVEL ? LogLevel::Info : LogLevel::Debug;
}
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Info:
        return "info";
    case LogLevel::Debug:
        break;
    }
    // Shared by Debug and by a value outside the enum, so the result is never null.
    return "debug";
}

// Formats twice: once without a buffer to learn the length, then into a buffer of that size. The
// first pass works on a copy because vsnprintf uses up its list; the caller's args are spent by
// the second.
std::string formatv(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // Negative means a formatting error, zero an empty text; both give an empty string.
    if (length <= 0) {
        return {};
    }
    // One more for the terminating zero: "ab%d" with 7 measures 3 and needs 4 bytes, of which 3
    // are returned.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatv(format, args);
    va_end(args);
    return text;
}

void logAtv(LogLevel level, const char* format, va_list args) {
    emit(level, formatv(format, args));
}

void logv(const char* format, va_list args) {
    logAtv(LogLevel::Debug, format, args);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Debug, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(level, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Error, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Warning, format, args);
    va_end(args);
}

void logInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Info, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void androidLog(int priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
#ifdef __ANDROID__
    // Goes straight to the system log, so on Android neither a capture nor the sink sees these
    // lines.
    __android_log_vprint(priority, tag, format, args);
#else
    emit(levelOfAndroidPriority(priority), std::string(tag) + ": " + formatv(format, args));
#endif
    va_end(args);
}

} // namespace engine
