#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace engine {

using LogSink = std::function<void(const std::string& line)>;

// printf-style diagnostic line, without a trailing newline, to the current sink.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// Replaces the sink and returns the previous one. An empty sink drops every line.
LogSink setLogSink(LogSink sink);

enum AndroidLogPriority {
    ANDROID_LOG_DEBUG_LEVEL = 3,
    ANDROID_LOG_INFO_LEVEL = 4,
    ANDROID_LOG_ERROR_LEVEL = 6
};

// The Android log; on other hosts the line goes to the same sink as log(), as "tag: text".
void androidLog(int priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Formats like vsnprintf into a string of any length.
std::string formatv(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace engine
