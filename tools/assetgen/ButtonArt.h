#pragma once

#include "ImageSpec.h"

// Everything the player presses: the keypad keys and number field, the menu, start, exit and
// game-service buttons, the page arrows and dots, and the continue plaque.
class ButtonArt {
public:
    static void addTo(ImageList& list);

private:
    static void digitKey(cairo_t* cr, const FontFace& font, int digit);
    static void cancelKey(cairo_t* cr);
    static void okKey(cairo_t* cr, const FontFace& font);
    static void numberField(cairo_t* cr);
    static void menuButton(cairo_t* cr);
    static void startButton(cairo_t* cr);
    static void exitButton(cairo_t* cr);
    static void signInButton(cairo_t* cr);
    static void leaderboardButton(cairo_t* cr);
    static void achievementButton(cairo_t* cr);
    static void pageArrow(cairo_t* cr, bool pointsLeft);
    static void pageDot(cairo_t* cr, bool lit);
    static void continuePlaque(cairo_t* cr);

    static void cross(cairo_t* cr, double cx, double cy, double half, double width);
    static void playTriangle(cairo_t* cr, double cx, double cy, double size);
};
