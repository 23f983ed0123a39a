/*
 * Defines a small colour value type with helpers that return changed copies, and a palette of
 * compile-time constants built from it.
 */
#pragma once

#include <cstdint>

// An RGBA colour with components 0..1.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;

    // Takes 0xRRGGBB and ignores higher bits; alpha is passed separately. For 0xffc61a the bytes
    // 255, 198 and 26 become 1.0, 0.776 and 0.102.
    static constexpr Colour hex(uint32_t rgb, double alpha = 1.0) {
        return Colour{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                      (rgb & 0xff) / 255.0, alpha};
    }
    // Replaces the alpha rather than multiplying it.
    constexpr Colour withAlpha(double alpha) const { return Colour{r, g, b, alpha}; }
    // Scales the three colour components and leaves alpha alone. Nothing is clamped, so a factor
    // above 1 can push a component out of range.
    constexpr Colour darker(double factor) const {
        return Colour{r * factor, g * factor, b * factor, a};
    }
    // Blends linearly, alpha included: t 0 gives this colour and t 1 the other. White mixed with
    // navy at 0.25 has a red of about 0.776. Keep t within 0 and 1, since values outside run past
    // either colour.
    constexpr Colour mixedWith(const Colour& other, double t) const {
        return Colour{r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t,
                      a + (other.a - a) * t};
    }
};

// The palette every screen shares, so the screens look like one game.
namespace palette {
inline constexpr Colour navy = Colour::hex(0x1b2a49);
inline constexpr Colour white = Colour::hex(0xffffff);
inline constexpr Colour skyTop = Colour::hex(0x2fa8ec);
inline constexpr Colour skyHorizon = Colour::hex(0xc4eeff);
inline constexpr Colour seaTop = Colour::hex(0x4fd6e3);
inline constexpr Colour seaDeep = Colour::hex(0x0a8fb0);
inline constexpr Colour sandLight = Colour::hex(0xffe6a8);
inline constexpr Colour sandDark = Colour::hex(0xf2bd5c);
inline constexpr Colour leafLight = Colour::hex(0x7ccd4a);
inline constexpr Colour leafDark = Colour::hex(0x2e8b34);
inline constexpr Colour trunk = Colour::hex(0xa4703f);
inline constexpr Colour trunkDark = Colour::hex(0x6f4520);
inline constexpr Colour sun = Colour::hex(0xffe94d);
inline constexpr Colour gold = Colour::hex(0xffc61a);
inline constexpr Colour goldLight = Colour::hex(0xfff27a);
inline constexpr Colour orange = Colour::hex(0xff9a1f);
inline constexpr Colour orangeDark = Colour::hex(0xd86a00);
inline constexpr Colour red = Colour::hex(0xff5a5a);
inline constexpr Colour redDark = Colour::hex(0xd32f2f);
inline constexpr Colour green = Colour::hex(0x5fd35f);
inline constexpr Colour greenDark = Colour::hex(0x2a9a3a);
inline constexpr Colour blue = Colour::hex(0x4fb3ff);
inline constexpr Colour blueDark = Colour::hex(0x1a78d6);
inline constexpr Colour pink = Colour::hex(0xff6fb0);
inline constexpr Colour purple = Colour::hex(0xa45cf0);
inline constexpr Colour woodLight = Colour::hex(0xe0a866);
inline constexpr Colour woodDark = Colour::hex(0xb7773b);
inline constexpr Colour woodRim = Colour::hex(0x7a4a21);
} // namespace palette
