#pragma once

#include <string>
#include <vector>

// The image files each screen shows (font pages included), so they can be decoded before the
// screen opens: the title's while the window opens, the rest while the title shows. A file left
// out is still shown; it is only decoded when its screen opens.
class ScreenImages {
public:
    // taal is RekenApp's language suffix: "_nl", "_es" or "_en".
    static std::vector<std::string> title(const std::string& taal);
    // The level selection, the play screen with its keypad and buttons, and a level's end.
    static std::vector<std::string> afterTitle(const std::string& taal);
};
