/*
 * Checks and compares names by code point, not by byte. Both problemWith() and sameChild() first
 * pass the text through decode(), a strict UTF-8 reader, so the later tests see whole characters.
 */
#include "host/ChildName.h"

#include <cstdio>

namespace {

constexpr char32_t MULTIPLICATION_SIGN = 0xD7;
constexpr char32_t DIVISION_SIGN = 0xF7;

bool isLatin1Letter(char32_t c) {
    // Two arithmetic signs sit among the accented letters of this range and are left out.
    return c >= 0xC0 && c <= 0xFF && c != MULTIPLICATION_SIGN && c != DIVISION_SIGN;
}

bool isAllowed(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || isLatin1Letter(c);
}

// Capitals and small letters lie 0x20 apart in both ranges: 0x41 becomes 0x61 and 0xC9 becomes
// 0xE9. The range ends at 0xDE because 0xDF is itself a small letter, and adding 0x20 would turn
// it into another one, 0xFF.
char32_t foldCase(char32_t c) {
    const bool asciiUpper = c >= 'A' && c <= 'Z';
    const bool latin1Upper = c >= 0xC0 && c <= 0xDE && c != MULTIPLICATION_SIGN;
    return asciiUpper || latin1Upper ? c + 0x20 : c;
}

std::string describe(char32_t c) {
    char text[48];
    if (c < 0x20 || c == 0x7F) {
        // Shown by number, since a raw line break would split the one-line message.
        std::snprintf(text, sizeof text, "a control character (U+%04X)", static_cast<unsigned>(c));
    } else if (c < 0x80) {
        std::snprintf(text, sizeof text, "'%c'", static_cast<char>(c));
    } else {
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    }
    return text;
}

} // namespace

bool ChildName::decode(const std::string& text, std::u32string& codePoints) {
    codePoints.clear();
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The high bits of the first byte give the length. 0 marks a byte that cannot start a
        // character, such as a continuation byte.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        // The second test keeps the loop below from reading past the end when the last character
        // is cut short.
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        // The mask drops the length bits. For the bytes C3 A9 it is 0x7F >> 2 = 0x1F, leaving 3;
        // the next byte adds its six bits 0x29, which gives 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 AF, for example, would give 0x2F, a slash, but two bytes must encode at
        // least 0x80.
        if (c < SMALLEST[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false; // overlong forms and surrogates are not text
        }
        codePoints.push_back(c);
        at += static_cast<size_t>(length);
    }
    return true;
}

std::string ChildName::problemWith(const std::string& name) {
    std::u32string characters;
    if (!decode(name, characters)) {
        return "a name must be valid UTF-8 text";
    }
    if (characters.empty()) {
        return "a name cannot be empty";
    }
    if (characters.size() > MAX_CHARACTERS) {
        return "'" + name + "' is longer than " + std::to_string(MAX_CHARACTERS) + " characters";
    }
    for (char32_t c : characters) {
        if (c == '/') {
            return "a name cannot hold a slash";
        }
        if (!isAllowed(c)) {
            return "a name holds only letters, digits, spaces and hyphens, not " + describe(c);
        }
    }
    if (characters.front() == ' ' || characters.back() == ' ') {
        return "a name cannot start or end with a space";
    }
    return "";
}

bool ChildName::sameChild(const std::string& a, const std::string& b) {
    std::u32string left, right;
    if (!decode(a, left) || !decode(b, right) || left.size() != right.size()) {
        // Undecodable names match only byte for byte. Names of different lengths end here too, so
        // a letter with a separate combining accent is not the same as the single accented letter.
        return a == b;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (foldCase(left[i]) != foldCase(right[i])) {
            return false;
        }
    }
    return true;
}
