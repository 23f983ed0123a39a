/*
 * Reads a digit out of a key name and decides which names count as keys, the digit test answering
 * first for both.
 */
#include "engine/core/KeyEvent.h"

namespace engine {

int KeyEvent::digitOf(const std::string& keyName) {
    const std::string keypad = "Keypad ";
    // "Keypad 7" loses its prefix and gives 7; "Keypad Enter" leaves "Enter", too long for a
    // digit, so -1.
    const std::string digit =
        keyName.compare(0, keypad.size(), keypad) == 0 ? keyName.substr(keypad.size()) : keyName;
    return digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9' ? digit[0] - '0' : -1;
}

bool KeyEvent::isKnownName(const std::string& keyName) {
    if (digitOf(keyName) >= 0) {
        return true;
    }
    for (const char* known : {RETURN, KEYPAD_ENTER, BACKSPACE, DELETE, ESCAPE, UP, DOWN, LEFT,
                              RIGHT, PAGE_UP, PAGE_DOWN, BACK}) {
        if (keyName == known) {
            return true;
        }
    }
    return false;
}

} // namespace engine
