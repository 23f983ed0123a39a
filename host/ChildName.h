#pragma once

#include <string>

// The rule for a child's name: 1 to 16 characters (counted as characters, not bytes), each a
// letter (A-Z, a-z and the accented letters of Latin-1, which cover Dutch, Spanish and
// English), a digit, a space or a hyphen, with no space at either end. The name is taken as
// written: nothing is trimmed, recomposed or changed in case. Two names are the same child when
// they differ only in case.
class ChildName {
public:
    static constexpr int MAX_CHARACTERS = 16;

    // Empty when the name is good, else one line saying why not.
    static std::string problemWith(const std::string& name);
    // Equal after folding the case of every letter the rule allows.
    static bool sameChild(const std::string& a, const std::string& b);
    // The code points of valid UTF-8, or false.
    static bool decode(const std::string& text, std::u32string& codePoints);
};
