#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

// How much a line matters, most first. The game's own chatter is Debug, as on a device log;
// what a player or a host should hear about (a missing file, a failed save) is Warning or Error.
enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// "error", "warning", "info", "debug".
const char* logLevelName(LogLevel level);

// Receives every line with its level; filtering is the sink's business.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;

// printf-style diagnostic line, without a trailing newline, to the current sink, at Debug level.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);
// The same at a level of its own.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logAtv(LogLevel level, const char* format, va_list args);
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the sink and returns the previous one. An empty sink drops every line. Until a host
// sets one, warnings and errors go to standard error and nothing else does.
LogSink setLogSink(LogSink sink);

enum AndroidLogPriority {
    ANDROID_LOG_DEBUG_LEVEL = 3,
    ANDROID_LOG_INFO_LEVEL = 4,
    ANDROID_LOG_WARN_LEVEL = 5,
    ANDROID_LOG_ERROR_LEVEL = 6
};

// The Android log; on other hosts the line goes to the same sink as log(), as "tag: text", at
// the level matching the priority.
void androidLog(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats like vsnprintf into a string of any length.
std::string formatv(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
