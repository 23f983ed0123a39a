/*
 * Sends ALSA's library error messages to engine::log through a printf-style handler.
 */
#include "desktop/AlsaMessages.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

#include "engine/base/Log.h"

namespace {

void toLog(const char* file, int line, const char* function, int, const char* format, ...) {
    // vsnprintf stops at the array's size, so a longer message is cut to 511 characters.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    engine::log("ALSA: %s:%d (%s) %s", file != nullptr ? file : "?", line,
                function != nullptr ? function : "?", text);
}

} // namespace

void AlsaMessages::sendToLog() {
    snd_lib_error_set_handler(&toLog);
}
