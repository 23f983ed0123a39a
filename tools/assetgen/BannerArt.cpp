/*
 * Adds a title and a result banner for each language to the image list, as specs whose lambdas
 * draw when they are called. The banner is built from fixed coordinates, back to front: tails,
 * band, rim, words. The title's letters are laid out and measured with their tilt and edges first,
 * then scaled to fit and painted in three passes.
 */
#include "BannerArt.h"

#include "Colour.h"
#include "FontFace.h"
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {
constexpr double pi = std::numbers::pi;

// The level selection shows the title at (190, 440), so it can be no wider than 2 x 130 and no
// higher than 2 x 40 there; the title screen's larger place holds it as well.
constexpr double TITLE_WIDTH = 260;
constexpr double TITLE_HEIGHT = 80;
// Clear border around the letters' outlines, so nothing is cut at the image's edge.
constexpr double TITLE_MARGIN = 4;
constexpr double TITLE_LETTER_SIZE = 60;

// Taken in turn by glyph index, so the eighth glyph is orange again. A space uses up a colour too.
const Colour letterColours[] = {palette::orange, palette::pink,   palette::gold, palette::green,
                                palette::blue,   palette::purple, palette::red};
} // namespace

void BannerArt::addTo(ImageList& list) {
    struct Language {
        const char* suffix;
        const char* title;
        const char* result;
    };
    const Language languages[] = {
        {"nl", "Rekeneiland", "Klaar!"},
        {"es", "Isla de Números", "¡Terminado!"},
        {"en", "Number Island", "Well done!"},
    };
    for (const Language& language : languages) {
        // The lambdas below capture copies of these strings, so they can still run after this loop
        // has ended.
        const std::string titleText = language.title;
        const std::string resultText = language.result;
        list.push_back(
            {std::string("titel_") + language.suffix + ".png", TITLE_WIDTH, TITLE_HEIGHT, false,
             [titleText](cairo_t* cr, const FontFace& font) { title(cr, font, titleText); }});
        list.push_back({std::string("result_") + language.suffix + ".png", 300, 80, false,
                        [resultText](cairo_t* cr, const FontFace& font) {
                            resultBanner(cr, font, resultText);
                        }});
    }
}

void BannerArt::title(cairo_t* cr, const FontFace& font, const std::string& text) {
    playfulLetters(cr, font, text, TITLE_WIDTH, TITLE_HEIGHT, TITLE_MARGIN, TITLE_LETTER_SIZE);
}

void BannerArt::resultBanner(cairo_t* cr, const FontFace& font, const std::string& text) {
    // Ribbon tails behind the band.
    for (double side : {-1.0, 1.0}) {
        // `side` mirrors the tail about x = 150, the middle of the image: the outer ends lie at 2
        // and 298, the inner ends at 42 and 258.
        const double outer = 150 + side * 148;
        const double inner = 150 + side * 108;
        cairo_move_to(cr, inner, 26);
        cairo_line_to(cr, outer, 26);
        // The notch of the tail: 12 units inwards, halfway between 26 and 68.
        cairo_line_to(cr, outer - side * 12, 47);
        cairo_line_to(cr, outer, 68);
        cairo_line_to(cr, inner, 68);
        cairo_close_path(cr);
        Painter::setColour(cr, Colour::hex(0xc2185b));
        // Keeps the path, which the navy edge still needs.
        cairo_fill_preserve(cr);
        Painter::strokeWidth(cr, 2, palette::navy);
        cairo_new_path(cr);
    }
    // Reaches from x = 30 to 270 and so covers the inner ends of both tails.
    Painter::roundedRect(cr, 30, 10, 240, 54, 14);
    Painter::fillVertical(cr, 10, 64, Colour::hex(0xff7fbf), Colour::hex(0xe0307f));
    Painter::strokeWidth(cr, 3, palette::white);
    cairo_new_path(cr);
    // 1.5 units larger than the band on every side, with the corner radius grown as much, so this
    // rim follows the outer edge of the 3 unit white stroke.
    Painter::roundedRect(cr, 28.5, 8.5, 243, 57, 15.5);
    Painter::strokeWidth(cr, 1.2, palette::navy);
    cairo_new_path(cr);
    const double size = Painter::fittingSize(cr, font, text, 40, 210, 34);
    // (150, 37) is the middle of the band: 30 + 240 / 2 and 10 + 54 / 2.
    Painter::outlinedText(cr, font, text, 150, 37, size, palette::goldLight, palette::navy, 2.2);
}

void BannerArt::playfulLetters(cairo_t* cr, const FontFace& font, const std::string& text,
                               double width, double height, double margin, double size) {
    // Must come before the measuring and the scaled font below, which both use the context's
    // current font.
    Painter::useFont(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Laid out around (0, 0), the middle of the text's ink.
    const double x0 = -(e.x_bearing + e.width / 2);
    const double y0 = -(e.y_bearing + e.height / 2);

    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // Splits the UTF-8 text into positioned glyphs, so that each letter can be moved by itself.
    // `count` is in glyphs, not bytes: an accented letter can take two bytes.
    if (cairo_scaled_font_text_to_glyphs(scaled, x0, y0, text.c_str(),
                                         static_cast<int>(text.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    // Adds one tilted letter to the current path without clearing it, so the measuring loop can
    // collect all letters while the painting loop starts afresh for each. The path outlives
    // cairo_restore(), which only brings back the transformation and other settings.
    auto glyphPath = [&](int i) {
        cairo_glyph_t g = glyphs[i];
        cairo_text_extents_t ge;
        cairo_scaled_font_glyph_extents(scaled, &g, 1, &ge);
        const double gx = g.x + ge.x_bearing + ge.width / 2;
        const double gy = g.y + ge.y_bearing + ge.height / 2;
        // Even letters lean 5 degrees to the left and sit 1.5 higher, odd ones lean right and sit
        // 1.5 lower, as y grows downwards.
        const double tilt = ((i % 2 == 0) ? -1 : 1) * 5.0 * pi / 180;
        cairo_save(cr);
        cairo_translate(cr, gx, gy + ((i % 2 == 0) ? -1.5 : 1.5));
        cairo_rotate(cr, tilt);
        // The origin is now the middle of the letter's ink, so the glyph's position is made
        // relative to it; otherwise the offset would count twice and the letter would swing away
        // from its place.
        g.x -= gx;
        g.y -= gy;
        cairo_glyph_path(cr, &g, 1);
        cairo_restore(cr);
    };
    const double white = size * 0.07;
    const double navy = size * 0.045;
    // A stroke lies half outside the letter, hence the doubling. At size 60 the white edge shows
    // 4.2 and the navy one 2.7 beyond it, from strokes of 8.4 and 13.8.
    const double outline = 2 * (white + navy);

    // The tilted letters with their outer edge, measured, then shrunk to fit inside the margin.
    cairo_new_path(cr);
    for (int i = 0; i < count; ++i) {
        glyphPath(i);
    }
    // The extents below depend on the line width and join, so both are set first.
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_stroke_extents(cr, &left, &top, &right, &bottom);
    cairo_new_path(cr);
    // The 1.0 keeps short texts from being enlarged. With a width of 260 and a margin of 4,
    // letters 300 wide are scaled by 252 / 300 = 0.84, unless the height asks for less.
    const double fit = std::min(
        {1.0, (width - 2 * margin) / (right - left), (height - 2 * margin) / (bottom - top)});
    cairo_save(cr);
    cairo_translate(cr, width / 2, height / 2);
    cairo_scale(cr, fit, fit);
    // The last transformation works first on the points: the middle of the measured box goes to
    // (0, 0), is scaled there, and then moves to the middle of the image.
    cairo_translate(cr, -(left + right) / 2, -(top + bottom) / 2);

    // Each pass covers all letters before the next begins, so no letter's edge is painted over its
    // neighbour's colour.
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < count; ++i) {
            cairo_new_path(cr);
            glyphPath(i);
            if (pass == 0) {
                Painter::strokeWidth(cr, outline, palette::navy);
            } else if (pass == 1) {
                Painter::strokeWidth(cr, 2 * white, palette::white);
            } else {
                const Colour c =
                    letterColours[i % (sizeof letterColours / sizeof letterColours[0])];
                // The same range for every letter, -30 to 24 at size 60, so the shading runs level
                // along the whole word.
                Painter::fillVertical(cr, -size * 0.5, size * 0.4,
                                      c.mixedWith(palette::white, 0.35), c);
            }
            cairo_new_path(cr);
        }
    }
    cairo_restore(cr);
    // cairo allocated this array for the caller, who has to free it.
    cairo_glyph_free(glyphs);
}
