#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/KeyboardInput.h"

namespace {

// The window hands the keyboard SDL's own names of the keys where they sit: each key the game
// answers to must come out under a name the shared mapping knows.
TEST(DesktopKeyNamesTest, SdlNamesTheGamesKeysAsTheMappingDoes) {
    std::vector<SDL_Scancode> keys = {
        SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE,
        SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UP,       SDL_SCANCODE_DOWN,      SDL_SCANCODE_LEFT,
        SDL_SCANCODE_RIGHT,  SDL_SCANCODE_PAGEUP,   SDL_SCANCODE_PAGEDOWN,
    };
    for (int i = 0; i < 10; ++i) {
        keys.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)); // 1..9, then 0
        keys.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i));
    }
    for (SDL_Scancode key : keys) {
        const char* name = SDL_GetScancodeName(key);
        EXPECT_TRUE(KeyboardInput::isKnownKey(name)) << key << " is '" << name << "'";
    }
    for (SDL_Scancode other : {SDL_SCANCODE_F11, SDL_SCANCODE_A, SDL_SCANCODE_SPACE}) {
        EXPECT_FALSE(KeyboardInput::isKnownKey(SDL_GetScancodeName(other))) << other;
    }
}

} // namespace
