/*
 * Answers what an SDL key or wheel event means to the window and the game, keeping no state.
 */
#include "desktop/DesktopKeys.h"

bool DesktopKeys::togglesFullScreen(const SDL_Keysym& key) {
    const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
    return key.scancode == SDL_SCANCODE_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

std::string DesktopKeys::gameName(const SDL_Keysym& key) {
    return SDL_GetScancodeName(key.scancode);
}

float DesktopKeys::wheelNotches(const SDL_MouseWheelEvent& wheel) {
    const float towardsPlayer = -wheel.preciseY;
    // A preciseY of -1.5 gives 1.5, or -1.5 when flipped.
    return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -towardsPlayer : towardsPlayer;
}
