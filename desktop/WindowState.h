#pragma once

#include <string>

// The window as the player left it: its size when not full screen, and whether it was full
// screen. Kept in a file of its own in the data folder ("window.txt", lines "key=value"), apart
// from the progress.
struct WindowState {
    static constexpr const char* FILE_NAME = "window.txt";
    static constexpr int MIN_SIDE = 100;
    static constexpr int MAX_SIDE = 16384;

    int width = 0;
    int height = 0;
    bool fullScreen = false;

    // False (state untouched) when the text is not a whole, sane window state.
    static bool parse(const std::string& text, WindowState& state);
    std::string format() const;

    // The state remembered in a data folder; false when there is none or it does not parse.
    static bool load(const std::string& dataDir, WindowState& state);
    bool save(const std::string& dataDir, std::string& error) const;

    // The size shrunk, keeping its shape, to fit a display of that many pixels (never grown).
    WindowState fittedInto(int displayWidth, int displayHeight) const;
};
