#pragma once

#include <SDL.h>

#include <string>

// What the window makes of a key: its own full-screen switch, or a key for the game under the
// name SDL gives the key where it sits (so the top row's digits count on every layout).
class DesktopKeys {
public:
    // F11 or Alt+Enter.
    static bool togglesFullScreen(const SDL_Keysym& key);
    static std::string gameName(const SDL_Keysym& key);
};
