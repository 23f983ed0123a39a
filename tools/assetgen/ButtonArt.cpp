/*
 * Draws the artwork of keys, buttons, page controls and a plaque with Cairo, in design units whose
 * origin is the top left of each image. addTo only builds a list: each entry pairs a file name and
 * size with a lambda that draws when it is called later. Most drawing functions lay a Painter
 * plate first and then put an icon or text on it. Icons are built as the context's current path,
 * which iconStroke and iconFill consume, so a leftover path would leak into the next shape.
 */
#include "ButtonArt.h"

#include "Colour.h"
#include "Painter.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {
constexpr double pi = std::numbers::pi;

// White icon lines with a navy edge, the way every icon on a button is drawn.
void iconStroke(cairo_t* cr, double width) {
    // The navy line goes first and is 2.4 wider, so 1.2 units of it stay visible on either side of
    // the white one. For width 5 that is 7.4 under 5; in the other order the navy would hide the
    // white.
    Painter::strokeWidth(cr, width + 2.4, palette::navy);
    Painter::strokeWidth(cr, width, palette::white);
    // Both strokes need the same path, so it is dropped only here.
    cairo_new_path(cr);
}

void iconFill(cairo_t* cr, double edge) {
    Painter::strokeWidth(cr, edge * 2, palette::navy);
    Painter::setColour(cr, palette::white);
    cairo_fill(cr);
}
} // namespace

void ButtonArt::addTo(ImageList& list) {
    for (int digit = 0; digit <= 9; ++digit) {
        // `digit` is captured by value because the lambda outlives this pass of the loop. The 46
        // by 46 size must match the plate that digitKey draws.
        list.push_back({"key" + std::to_string(digit) + ".png", 46, 46, false,
                        [digit](cairo_t* cr, const FontFace& font) { digitKey(cr, font, digit); }});
    }
    list.push_back(
        {"keycancel.png", 46, 46, false, [](cairo_t* cr, const FontFace&) { cancelKey(cr); }});
    list.push_back(
        {"keyok.png", 46, 46, false, [](cairo_t* cr, const FontFace& font) { okKey(cr, font); }});
    list.push_back(
        {"keynumber.png", 200, 44, false, [](cairo_t* cr, const FontFace&) { numberField(cr); }});
    // One drawing function serves both file names, so a change to the button is made in one place.
    addWithDarkTwin(
        list, {"menu.png", 88, 88, false, [](cairo_t* cr, const FontFace&) { menuButton(cr); }},
        "menu_zwart.png");
    addWithDarkTwin(list,
                    {"startselectlevel.png", 110, 110, false,
                     [](cairo_t* cr, const FontFace&) { startButton(cr); }},
                    "startselectlevel_zwart.png");
    addWithDarkTwin(
        list, {"exit1.png", 56, 56, false, [](cairo_t* cr, const FontFace&) { exitButton(cr); }},
        "exit2.png");
    addWithDarkTwin(list,
                    {"androidsignin.png", 44, 44, false,
                     [](cairo_t* cr, const FontFace&) { signInButton(cr); }},
                    "androidsignin_zwart.png");
    addWithDarkTwin(list,
                    {"androidleaderboard.png", 44, 44, false,
                     [](cairo_t* cr, const FontFace&) { leaderboardButton(cr); }},
                    "androidleaderboard_zwart.png");
    addWithDarkTwin(list,
                    {"androidachievement.png", 44, 44, false,
                     [](cairo_t* cr, const FontFace&) { achievementButton(cr); }},
                    "androidachievement_zwart.png");
    // The two arrows share one function and differ only in the direction flag.
    list.push_back({"vorigepagina.png", 48, 80, false,
                    [](cairo_t* cr, const FontFace&) { pageArrow(cr, true); }});
    list.push_back({"volgendepagina.png", 48, 80, false,
                    [](cairo_t* cr, const FontFace&) { pageArrow(cr, false); }});
    list.push_back(
        {"pagina.png", 12, 12, false, [](cairo_t* cr, const FontFace&) { pageDot(cr, true); }});
    list.push_back({"paginazwart.png", 12, 12, false,
                    [](cairo_t* cr, const FontFace&) { pageDot(cr, false); }});
    list.push_back(
        {"score.png", 220, 140, false, [](cairo_t* cr, const FontFace&) { continuePlaque(cr); }});
}

void ButtonArt::digitKey(cairo_t* cr, const FontFace& font, int digit) {
    Painter::buttonRect(cr, 0, 0, 46, 46, 11, palette::goldLight, palette::gold,
                        palette::orangeDark, 2);
    const std::string text = std::to_string(digit);
    // The text is centred on y 20.5 rather than on the middle of the key, 23. The cancel and OK
    // keys use the same height, which keeps their symbols level with the digits.
    Painter::outlinedText(cr, font, text, 23, 20.5, 34, palette::navy,
                          palette::white.withAlpha(0.7), 0.8);
}

void ButtonArt::cancelKey(cairo_t* cr) {
    Painter::buttonRect(cr, 0, 0, 46, 46, 11, Colour::hex(0xff8a80), palette::redDark,
                        Colour::hex(0x9a1b1b), 2);
    // The arms run from 14.5 to 31.5 across and from 12 to 29 down.
    cross(cr, 23, 20.5, 8.5, 5);
}

void ButtonArt::okKey(cairo_t* cr, const FontFace& font) {
    Painter::buttonRect(cr, 0, 0, 46, 46, 11, Colour::hex(0x8ff08a), palette::greenDark,
                        Colour::hex(0x1b6b25), 2);
    Painter::outlinedText(cr, font, "OK", 23, 20.5, 22, palette::white, palette::navy, 1.4);
}

// The field carries no text of its own; the contact sheet, for one, draws a number over it.
void ButtonArt::numberField(cairo_t* cr) {
    Painter::buttonRect(cr, 0, 0, 200, 44, 16, Colour::hex(0x7cd0ff), palette::blueDark,
                        palette::white, 2.5);
}

void ButtonArt::menuButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 44, 44, 42, Colour::hex(0xffc25a), palette::orangeDark,
                          palette::white, 4);
    // A little house: back to the title screen.
    cairo_move_to(cr, 22, 44);
    // The whole house is one outline. The roof runs from 22 to 66 and overhangs the walls by 6 on
    // each side, and the door is a notch from 38 to 50, so the plate shows through it and the navy
    // edge follows it.
    cairo_line_to(cr, 44, 22);
    cairo_line_to(cr, 66, 44);
    cairo_line_to(cr, 60, 44);
    cairo_line_to(cr, 60, 62);
    cairo_line_to(cr, 50, 62);
    cairo_line_to(cr, 50, 50);
    cairo_line_to(cr, 38, 50);
    cairo_line_to(cr, 38, 62);
    cairo_line_to(cr, 28, 62);
    cairo_line_to(cr, 28, 44);
    cairo_close_path(cr);
    iconFill(cr, 1.6);
}

void ButtonArt::startButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 55, 55, 53, Colour::hex(0x8ff08a), palette::greenDark, palette::white,
                          5);
    // The triangle is placed right of the plate's centre, 55, because its weight lies towards its
    // flat side. At size 44 it spans 40.4 to 80, which puts its centre of gravity near 53.6.
    playTriangle(cr, 58, 50, 44);
}

void ButtonArt::exitButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 28, 28, 27, Colour::hex(0xff8a80), palette::redDark, palette::white,
                          3);
    cross(cr, 28, 26, 9, 5);
}

void ButtonArt::signInButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 22, 22, 21, Colour::hex(0x8ff08a), palette::greenDark, palette::white,
                          2.2);
    // A player: head and shoulders.
    cairo_arc(cr, 22, 15, 5.2, 0, 2 * pi);
    iconFill(cr, 1.1);
    cairo_new_path(cr);
    cairo_move_to(cr, 12, 31);
    // The curve peaks three quarters of the way to its control points, at y 23.5. The head ends at
    // 20.2, so the two shapes stay apart even with their 1.1 edges.
    cairo_curve_to(cr, 12, 21, 32, 21, 32, 31);
    cairo_close_path(cr);
    iconFill(cr, 1.1);
    cairo_new_path(cr);
}

void ButtonArt::leaderboardButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 22, 22, 21, Colour::hex(0x7cd0ff), palette::blueDark, palette::white,
                          2.2);
    // A podium of three steps.
    const double steps[][3] = {{11, 20, 7}, {18.5, 12, 7}, {26, 24, 7}};
    for (const auto& s : steps) {
        // Each row holds left, top and width. The height is derived from the common floor at 31,
        // giving 11, 19 and 7, so a step can change height by its top alone.
        Painter::roundedRect(cr, s[0], s[1], s[2], 31 - s[1], 1.2);
        iconFill(cr, 1.0);
        cairo_new_path(cr);
    }
}

void ButtonArt::achievementButton(cairo_t* cr) {
    Painter::buttonCircle(cr, 22, 22, 21, Colour::hex(0xffc25a), palette::orangeDark,
                          palette::white, 2.2);
    // A trophy cup.
    cairo_move_to(cr, 14, 10);
    cairo_line_to(cr, 30, 10);
    cairo_curve_to(cr, 30, 20, 26, 24, 22, 24);
    cairo_curve_to(cr, 18, 24, 14, 20, 14, 10);
    cairo_close_path(cr);
    // The stem overlaps both the cup and the foot, which joins the three parts into one
    // silhouette.
    Painter::roundedRect(cr, 20.5, 23, 3, 5, 0.5);
    Painter::roundedRect(cr, 16, 27.5, 12, 4, 1);
    // With the winding rule, overlaps of parts drawn in the same direction stay filled, where
    // even-odd would cut holes in them.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Stroking before filling lets the gold cover the navy lines inside the overlaps, leaving
    // about 1.1 units of outline outside.
    Painter::strokeWidth(cr, 2.2, palette::navy);
    Painter::setColour(cr, palette::goldLight);
    cairo_fill(cr);
    for (double side : {-1.0, 1.0}) {
        cairo_arc(cr, 22 + side * 9.5, 14, 3.2, 0, 2 * pi);
        Painter::strokeWidth(cr, 1.4, palette::navy);
        // cairo_arc draws a line from any current point to its start, so without this the second
        // handle would be joined to the first across the cup.
        cairo_new_path(cr);
    }
}

void ButtonArt::pageArrow(cairo_t* cr, bool pointsLeft) {
    // Only half of the arrow shows at the screen edge, so the chevron sits in that half.
    Painter::roundedRect(cr, 2, 2, 44, 74, 22);
    Painter::setColour(cr, palette::navy.withAlpha(0.3));
    cairo_fill(cr);
    Painter::buttonRect(cr, 0, 0, 48, 80, 22, Colour::hex(0xffc25a), palette::orangeDark,
                        palette::white, 2.5);
    // The left arrow keeps its right half, x 24 to 48, on screen, so its chevron lies between 29
    // and 39. The right arrow mirrors this about 24, giving 19 and 9.
    const double tipX = pointsLeft ? 29 : 19;
    const double backX = pointsLeft ? 39 : 9;
    cairo_move_to(cr, backX, 26);
    cairo_line_to(cr, tipX, 38);
    cairo_line_to(cr, backX, 50);
    iconStroke(cr, 5);
}

void ButtonArt::pageDot(cairo_t* cr, bool lit) {
    if (lit) {
        cairo_arc(cr, 6, 6, 5.2, 0, 2 * pi);
        Painter::fillVertical(cr, 1, 11, palette::goldLight, palette::gold);
        Painter::strokeWidth(cr, 1.2, palette::white);
        // The outer ring needs a fresh path, or the inner circle would be stroked again in navy.
        cairo_new_path(cr);
        cairo_arc(cr, 6, 6, 5.9, 0, 2 * pi);
        Painter::strokeWidth(cr, 0.5, palette::navy);
    } else {
        // The unlit dot is smaller and translucent, so the background shows through. The fill
        // keeps the path because the rim is stroked along it.
        cairo_arc(cr, 6, 6, 4.4, 0, 2 * pi);
        Painter::setColour(cr, palette::navy.withAlpha(0.55));
        cairo_fill_preserve(cr);
        Painter::strokeWidth(cr, 1.0, palette::white.withAlpha(0.6));
    }
    cairo_new_path(cr);
}

void ButtonArt::continuePlaque(cairo_t* cr) {
    Painter::buttonRect(cr, 0, 0, 220, 140, 26, Colour::hex(0x6fe6f0), Colour::hex(0x0f9fc0),
                        palette::white, 4);
    // A small "go on" badge in the corner, clear of the two count lines.
    Painter::buttonCircle(cr, 192, 106, 16, Colour::hex(0xffc25a), palette::orangeDark,
                          palette::white, 2.2);
    playTriangle(cr, 193.5, 104, 13);
}

// Both bars go into one path, so all the navy is drawn before any white and no dark line crosses
// the centre.
void ButtonArt::cross(cairo_t* cr, double cx, double cy, double half, double width) {
    cairo_move_to(cr, cx - half, cy - half);
    cairo_line_to(cr, cx + half, cy + half);
    cairo_move_to(cr, cx + half, cy - half);
    cairo_line_to(cr, cx - half, cy + half);
    iconStroke(cr, width);
}

// `size` is the height; the width is 0.9 of it, from 0.8h left of cx to h right of it.
void ButtonArt::playTriangle(cairo_t* cr, double cx, double cy, double size) {
    const double h = size * 0.5;
    cairo_move_to(cr, cx - h * 0.8, cy - h);
    cairo_line_to(cr, cx + h, cy);
    cairo_line_to(cr, cx - h * 0.8, cy + h);
    cairo_close_path(cr);
    // The edge grows with the size but has a floor of 0.8: size 44 gets 2.56 and size 13 still
    // gets 1.32.
    iconFill(cr, size * 0.04 + 0.8);
}
