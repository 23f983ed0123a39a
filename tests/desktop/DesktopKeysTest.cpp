/*
 * Checks how SDL key presses and wheel turns are translated for the game. The tests build SDL
 * structs by hand, so no window or event loop is needed, and pass them to the static functions of
 * DesktopKeys. Key names are then held against KeyEvent::isKnownName, which ties the desktop names
 * to the shared mapping.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "desktop/DesktopKeys.h"
#include "engine/core/KeyEvent.h"

namespace {

// The other fields stay zero, so a lookup has just the scancode and the modifiers to go by.
SDL_Keysym keyAt(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.scancode = code;
    key.mod = mod;
    return key;
}

// Each key the game answers to must come out under a name the shared mapping knows.
TEST(DesktopKeysTest, TheGamesKeysReachTheMappingUnderNamesItKnows) {
    std::vector<SDL_Scancode> keys = {
        SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_DELETE,
        SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UP,       SDL_SCANCODE_DOWN,      SDL_SCANCODE_LEFT,
        SDL_SCANCODE_RIGHT,  SDL_SCANCODE_PAGEUP,   SDL_SCANCODE_PAGEDOWN,  SDL_SCANCODE_AC_BACK,
    };
    // SDL numbers the digits 1 to 9 and then 0 in a row, on the main block and on the keypad
    // alike. With i = 9 the sums are SDL_SCANCODE_0 and SDL_SCANCODE_KP_0.
    for (int i = 0; i < 10; ++i) {
        keys.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)); // 1..9, then 0
        keys.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i));
    }
    for (SDL_Scancode code : keys) {
        const std::string name = DesktopKeys::gameName(keyAt(code));
        EXPECT_TRUE(engine::KeyEvent::isKnownName(name)) << code << " is '" << name << "'";
        EXPECT_FALSE(DesktopKeys::togglesFullScreen(keyAt(code))) << name;
    }
    // F11 switches full screen but must not reach the game as a key it knows.
    for (SDL_Scancode other : {SDL_SCANCODE_F11, SDL_SCANCODE_A, SDL_SCANCODE_SPACE}) {
        EXPECT_FALSE(engine::KeyEvent::isKnownName(DesktopKeys::gameName(keyAt(other)))) << other;
    }
}

TEST(DesktopKeysTest, F11AndAltEnterSwitchFullScreen) {
    const struct {
        SDL_Scancode code;
        Uint16 mod;
        bool toggles;
    } cases[] = {
        {SDL_SCANCODE_F11, KMOD_NONE, true},      {SDL_SCANCODE_F11, KMOD_SHIFT, true},
        {SDL_SCANCODE_RETURN, KMOD_LALT, true},   {SDL_SCANCODE_RETURN, KMOD_RALT, true},
        {SDL_SCANCODE_KP_ENTER, KMOD_LALT, true}, {SDL_SCANCODE_RETURN, KMOD_NONE, false},
        {SDL_SCANCODE_RETURN, KMOD_LCTRL, false}, {SDL_SCANCODE_1, KMOD_LALT, false},
    };
    // F11 counts with or without Shift, while Enter needs an Alt key: Ctrl is not enough, and Alt
    // with a digit does nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " with " + std::to_string(c.mod));
        EXPECT_EQ(DesktopKeys::togglesFullScreen(keyAt(c.code, c.mod)), c.toggles);
    }
}

// A wheel turned towards the player shows what comes further down, whichever way the system sets.
TEST(DesktopKeysTest, TheWheelTurnedTowardsThePlayerScrollsTowardsTheEnd) {
    const struct {
        float preciseY;
        Uint32 direction;
        float notches;
    } cases[] = {
        {-1, SDL_MOUSEWHEEL_NORMAL, 1},
        {2, SDL_MOUSEWHEEL_NORMAL, -2},
        {0.5f, SDL_MOUSEWHEEL_FLIPPED, 0.5f},
        {-3, SDL_MOUSEWHEEL_FLIPPED, -3},
    };
    for (const auto& c : cases) {
        SDL_MouseWheelEvent wheel{};
        wheel.preciseY = c.preciseY;
        // The cast drops the fraction: 0.5 becomes 0 here. The expected 0.5 notches can therefore
        // come only from preciseY.
        wheel.y = static_cast<Sint32>(c.preciseY);
        wheel.direction = c.direction;
        // A normal wheel has its sign turned round and a flipped one keeps it: -1 normal gives 1,
        // -3 flipped gives -3. These values are exact in a float, so plain equality is enough.
        EXPECT_EQ(DesktopKeys::wheelNotches(wheel), c.notches) << c.preciseY << " " << c.direction;
    }
}

} // namespace
