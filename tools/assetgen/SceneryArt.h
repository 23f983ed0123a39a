#pragma once

#include "ImageSpec.h"

// Backgrounds, panels and bars: the island, the level board, the keypad panel, the palm tree,
// the score bar, the result row and the two particle textures.
class SceneryArt {
public:
    static void addTo(ImageList& list);
    // The palm tree of palmboom.png in its 180 x 200 units; the app icons draw it too.
    static void palmTree(cairo_t* cr);

private:
    static void islandBackground(cairo_t* cr);
    static void levelBackground(cairo_t* cr);
    static void keypadPanel(cairo_t* cr);
    static void scoreBar(cairo_t* cr);
    static void resultRow(cairo_t* cr);
    static void glowTexture(cairo_t* cr);
    static void starTexture(cairo_t* cr);

    static void sky(cairo_t* cr, double bottom);
    static void sea(cairo_t* cr, double top, double bottom);
    static void waves(cairo_t* cr, double top, double bottom, double alpha);
    static void cloud(cairo_t* cr, double cx, double cy, double scale);
    static void sun(cairo_t* cr, double cx, double cy, double radius);
    static void starfish(cairo_t* cr, double cx, double cy, double radius, double rotation);
    static void frond(cairo_t* cr, double cx, double cy, double angleDegrees, double length,
                      double droop);
};
