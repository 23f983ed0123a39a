#pragma once

#include <string>

namespace engine {

// A key and what it is doing. The engine names keys as SDL does: "0".."9", "Keypad 0".."Keypad 9",
// "Return", "Keypad Enter", "Backspace", "Delete", "Escape", "Up", "Down", "Left", "Right",
// "PageUp", "PageDown", "AC Back" (a phone's back key). Hosts translate their platform's keys into
// these names; no other key reaches the game.
class KeyEvent {
public:
    // Repeat: the platform's auto-repeat of a key held down.
    enum class Phase { Down, Repeat, Up };

    static constexpr const char* RETURN = "Return";
    static constexpr const char* KEYPAD_ENTER = "Keypad Enter";
    static constexpr const char* BACKSPACE = "Backspace";
    static constexpr const char* DELETE = "Delete";
    static constexpr const char* ESCAPE = "Escape";
    static constexpr const char* UP = "Up";
    static constexpr const char* DOWN = "Down";
    static constexpr const char* LEFT = "Left";
    static constexpr const char* RIGHT = "Right";
    static constexpr const char* PAGE_UP = "PageUp";
    static constexpr const char* PAGE_DOWN = "PageDown";
    static constexpr const char* BACK = "AC Back";

    KeyEvent(std::string keyName, Phase keyPhase) : name(std::move(keyName)), phase(keyPhase) {}

    const std::string& getName() const { return name; }
    Phase getPhase() const { return phase; }
    bool is(const char* keyName) const { return name == keyName; }
    // 0..9 for a digit of the top row or of the numeric pad, otherwise -1.
    int getDigit() const { return digitOf(name); }
    // Return or the numeric pad's Enter.
    bool isEnter() const { return is(RETURN) || is(KEYPAD_ENTER); }

    static int digitOf(const std::string& keyName);
    static bool isKnownName(const std::string& keyName);

private:
    std::string name;
    Phase phase;
};

} // namespace engine
