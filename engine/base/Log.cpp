#include "engine/base/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {
LogSink& currentSink() {
    static LogSink sink = [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    return sink;
}
} // namespace

std::string formatv(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0) {
        return {};
    }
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

void logv(const char* format, va_list args) {
    LogSink& sink = currentSink();
    if (sink) {
        sink(formatv(format, args));
    }
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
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
    __android_log_vprint(priority, tag, format, args);
#else
    (void)priority;
    std::string text = formatv(format, args);
    LogSink& sink = currentSink();
    if (sink) {
        sink(std::string(tag) + ": " + text);
    }
#endif
    va_end(args);
}

} // namespace engine
