#pragma once

#include <string>

#include "engine/base/Ref.h"

// Small stateless helpers shared by the game's screens. Everything is static; the class is a
// Ref only so that it fits the engine's object model like every other game class.
class PelmoraUtils : public engine::Ref {
public:
    PelmoraUtils();

    // printf-style formatting; the text is cut at 5119 bytes.
    static std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
