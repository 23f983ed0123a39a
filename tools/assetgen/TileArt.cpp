/*
 * Draws the level tile, the stars, the padlock and the tick and cross marks with cairo, and lists
 * each as a named PNG. addTo paints nothing itself: every spec carries a small function that draws
 * when it is called. The coordinates are laid out for the width and height in the spec, so the two
 * must be changed together. Shapes are painted from back to front, and a path is often reused for
 * fill and outline, then cleared so it does not run into the next shape.
 */
#include "TileArt.h"

#include "Colour.h"
#include "Painter.h"

#include <numbers>

namespace {
constexpr double pi = std::numbers::pi;
}

void TileArt::addTo(ImageList& list) {
    // The lambdas capture nothing and call static functions, so the specs stay usable after addTo
    // returns.
    ImageSpec tile{"levelschild.png", 100, 100, false,
                   [](cairo_t* cr, const FontFace&) { levelTile(cr); }};
    // A locked tile: the same board in a dim, cool shade.
    ImageSpec locked = tile;
    // The copy keeps the size and drawing function of the normal tile, so a change to that board
    // shows up in both.
    locked.name = "levelschildzwart.png";
    locked.darken = 0.45;
    list.push_back(tile);
    list.push_back(locked);
    list.push_back({"ster50.png", 25, 25, false, [](cairo_t* cr, const FontFace&) { star(cr); }});
    list.push_back(
        {"sterleeg50.png", 25, 25, false, [](cairo_t* cr, const FontFace&) { emptyStar(cr); }});
    list.push_back(
        {"sterglow50.png", 25, 25, false, [](cairo_t* cr, const FontFace&) { starGlow(cr); }});
    list.push_back({"lock150.png", 75, 75, false, [](cairo_t* cr, const FontFace&) { lock(cr); }});
    list.push_back({"goed.png", 62, 62, false, [](cairo_t* cr, const FontFace&) { tick(cr); }});
    list.push_back({"fout.png", 62, 62, false, [](cairo_t* cr, const FontFace&) { cross(cr); }});
}

void TileArt::levelTile(cairo_t* cr) {
    // A wooden sign with a little gap to its neighbours (the tiles stand 100 apart).
    Painter::roundedRect(cr, 6, 8, 88, 88, 16);
    Painter::setColour(cr, palette::navy.withAlpha(0.3));
    cairo_fill(cr);
    // The shadow reaches down to y 96 and the board to 93, so a strip of shadow stays visible
    // below, while at the sides the board covers it.
    Painter::roundedRect(cr, 5, 5, 90, 88, 16);
    Painter::fillVertical(cr, 5, 93, palette::woodLight, palette::woodDark);
    Painter::strokeWidth(cr, 3, palette::woodRim);
    cairo_new_path(cr);
    Painter::roundedRect(cr, 9.5, 9.5, 81, 79, 12);
    Painter::strokeWidth(cr, 1.2, palette::white.withAlpha(0.35));
    cairo_new_path(cr);
    // Wood grain.
    const double grain[][3] = {{18, 30, 60}, {64, 24, 70}, {20, 58, 50}, {44, 82, 40}};
    // The third number sets the spread of the line, not its exact length: the first runs from x 18
    // to 18 + 30 + 12 = 60. The control points lie 3 above and 3 below, giving a shallow S.
    for (const auto& g : grain) {
        cairo_move_to(cr, g[0], g[1]);
        cairo_curve_to(cr, g[0] + g[2] * 0.3, g[1] - 3, g[0] + g[2] * 0.6, g[1] + 3,
                       g[0] + g[2] * 0.5 + 12, g[1]);
    }
    // All grain lines are stroked as one path, so the translucent colour does not build up where
    // they meet.
    Painter::strokeWidth(cr, 1, palette::woodRim.withAlpha(0.22));
    cairo_new_path(cr);
    const double nails[][2] = {{14, 14}, {86, 14}, {14, 84}, {86, 84}};
    for (const auto& n : nails) {
        cairo_arc(cr, n[0], n[1], 2.2, 0, 2 * pi);
        Painter::setColour(cr, Colour::hex(0xd8d0c0));
        cairo_fill_preserve(cr);
        Painter::strokeWidth(cr, 0.8, palette::woodRim);
        // Without this, cairo_arc would draw a line from the previous nail to the next one.
        cairo_new_path(cr);
    }
}

void TileArt::star(cairo_t* cr) {
    Painter::starPath(cr, 12.5, 13.2, 12, 5.4);
    Painter::fillVertical(cr, 1, 24, palette::goldLight, palette::gold);
    Painter::strokeWidth(cr, 1.3, palette::orangeDark);
    cairo_new_path(cr);
    // A small white star towards the upper left serves as the highlight; it goes on last, over the
    // gold.
    Painter::starPath(cr, 10.5, 10.5, 3.2, 1.3);
    Painter::setColour(cr, palette::white.withAlpha(0.85));
    cairo_fill(cr);
}

void TileArt::emptyStar(cairo_t* cr) {
    Painter::starPath(cr, 12.5, 13.2, 11.5, 5.2);
    Painter::setColour(cr, palette::navy.withAlpha(0.35));
    // The path has to survive the fill because the outline below uses it again.
    cairo_fill_preserve(cr);
    Painter::strokeWidth(cr, 1.2, palette::white.withAlpha(0.75));
    cairo_new_path(cr);
}

void TileArt::starGlow(cairo_t* cr) {
    cairo_arc(cr, 12.5, 12.5, 12.5, 0, 2 * pi);
    cairo_pattern_t* p = cairo_pattern_create_radial(12.5, 12.5, 0, 12.5, 12.5, 12.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.85, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 0.9, 0.3, 0.7);
    // Fully transparent exactly at radius 12.5, where the circle ends, so the glow has no visible
    // edge.
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.75, 0, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this releases ours.
    cairo_pattern_destroy(p);
}

void TileArt::lock(cairo_t* cr) {
    // Shackle, drawn behind the body.
    cairo_arc(cr, 37.5, 31, 14, pi, 2 * pi);
    cairo_line_to(cr, 51.5, 38);
    cairo_move_to(cr, 23.5, 38);
    cairo_line_to(cr, 23.5, 31);
    Painter::strokeWidth(cr, 9.5, palette::navy);
    // The narrower stroke on the same path leaves 1.5 units of navy showing on either side.
    Painter::strokeWidth(cr, 6.5, Colour::hex(0xc9d3da));
    cairo_new_path(cr);
    Painter::roundedRect(cr, 13, 34, 49, 36, 8);
    Painter::fillVertical(cr, 34, 70, palette::goldLight, palette::orange);
    Painter::strokeWidth(cr, 2.4, palette::navy);
    cairo_new_path(cr);
    Painter::roundedRect(cr, 17, 37.5, 41, 10, 5);
    Painter::setColour(cr, palette::white.withAlpha(0.35));
    cairo_fill(cr);
    cairo_arc(cr, 37.5, 49, 4.6, 0, 2 * pi);
    cairo_move_to(cr, 35.5, 51);
    cairo_line_to(cr, 39.5, 51);
    cairo_line_to(cr, 40.5, 61);
    cairo_line_to(cr, 34.5, 61);
    cairo_close_path(cr);
    // The circle and the slot of the keyhole overlap between y 51 and 53.6. Both run in the same
    // direction, so the winding rule fills the overlap, where even-odd would leave a hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Painter::setColour(cr, palette::navy);
    cairo_fill(cr);
}

void TileArt::tick(cairo_t* cr) {
    cairo_move_to(cr, 13, 33);
    cairo_line_to(cr, 26, 46);
    cairo_line_to(cr, 50, 15);
    // Three strokes of one path, widest first: each narrower one leaves a rim of 1.75 units of the
    // colour beneath. In another order the wide strokes would cover the narrow ones.
    Painter::strokeWidth(cr, 14, palette::navy);
    Painter::strokeWidth(cr, 10.5, palette::white);
    Painter::strokeWidth(cr, 7, palette::green);
    cairo_new_path(cr);
}

void TileArt::cross(cairo_t* cr) {
    cairo_move_to(cr, 17, 17);
    cairo_line_to(cr, 45, 45);
    // Moving the pen starts a second, separate bar. Both bars share each stroke, so no outline
    // cuts across the middle of the cross.
    cairo_move_to(cr, 45, 17);
    cairo_line_to(cr, 17, 45);
    Painter::strokeWidth(cr, 14, palette::navy);
    Painter::strokeWidth(cr, 10.5, palette::white);
    Painter::strokeWidth(cr, 7, palette::red);
    cairo_new_path(cr);
}
