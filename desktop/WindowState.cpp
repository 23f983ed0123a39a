/*
 * Turns the window's size and full-screen flag into "key=value" text and back, and reads and
 * writes that text in the data folder. load() passes the file's text through parse(), which checks
 * all values before it changes the state. fittedInto() is separate from the file: it returns a
 * scaled copy for a display.
 */
#include "desktop/WindowState.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "host/CommandLine.h"
#include "host/OutputFile.h"

namespace {

bool sideInRange(long long side) {
    return side >= WindowState::MIN_SIDE && side <= WindowState::MAX_SIDE;
}

} // namespace

// Blank lines and lines starting with '#' are skipped, and any other line without '=' refuses the
// whole text. Unknown keys are ignored, and when a key is repeated the last value counts.
bool WindowState::parse(const std::string& text, WindowState& state) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (equals == std::string::npos) {
            return false;
        }
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    long long width = 0, height = 0, fullScreen = 0;
    // The ranges are checked on the long long values, before the casts to int below could cut a
    // huge number down to one that looks valid.
    if (!CommandLine::parseInteger(values["width"], width) ||
        !CommandLine::parseInteger(values["height"], height) ||
        !CommandLine::parseInteger(values["fullscreen"], fullScreen) || !sideInRange(width) ||
        !sideInRange(height) || (fullScreen != 0 && fullScreen != 1)) {
        return false;
    }
    state.width = static_cast<int>(width);
    state.height = static_cast<int>(height);
    state.fullScreen = fullScreen == 1;
    return true;
}

std::string WindowState::format() const {
    return "width=" + std::to_string(width) + "\nheight=" + std::to_string(height) +
           "\nfullscreen=" + (fullScreen ? "1" : "0") + "\n";
}

bool WindowState::load(const std::string& dataDir, WindowState& state) {
    std::ifstream in(dataDir + "/" + FILE_NAME, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), state);
}

bool WindowState::save(const std::string& dataDir, std::string& error) const {
    return OutputFile::write(dataDir + "/" + FILE_NAME, format(), error);
}

// Comes back unchanged when it already fits or the display size is not known (zero or less).
WindowState WindowState::fittedInto(int displayWidth, int displayHeight) const {
    WindowState fitted = *this;
    if (displayWidth <= 0 || displayHeight <= 0 ||
        (width <= displayWidth && height <= displayHeight)) {
        return fitted;
    }
    // The tighter side decides: 2000x1000 on a 1000x800 display gives min(0.5, 0.8) = 0.5, so
    // 1000x500. Rounding down keeps the result from passing the display's edge.
    const double scale = std::min(static_cast<double>(displayWidth) / width,
                                  static_cast<double>(displayHeight) / height);
    fitted.width = std::max(1, static_cast<int>(std::floor(width * scale)));
    fitted.height = std::max(1, static_cast<int>(std::floor(height * scale)));
    return fitted;
}
