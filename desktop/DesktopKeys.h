#pragma once

#include <SDL.h>

#include <string>

// What the window makes of a key: its own full-screen switch, or a key for the game under the
// engine's name for it, which is the name SDL gives the key where it sits (so the top row's
// digits count on every layout). And what it makes of the mouse wheel.
class DesktopKeys {
public:
    // F11 or Alt+Enter.
    static bool togglesFullScreen(const SDL_Keysym& key);
    static std::string gameName(const SDL_Keysym& key);
    // The engine's notches: positive towards the end of the content, which SDL gives as a wheel
    // turned towards the player (negative y, unless the system flips the wheel).
    static float wheelNotches(const SDL_MouseWheelEvent& wheel);
};
