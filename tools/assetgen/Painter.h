#pragma once

#include "Colour.h"

#include <cairo.h>

#include <string>

class FontFace;

// Drawing helpers shared by all the art. Coordinates are design units, origin top left.
class Painter {
public:
    static void setColour(cairo_t* cr, const Colour& c);
    static void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
    static void starPath(cairo_t* cr, double cx, double cy, double outer, double inner,
                         double rotationDegrees = 0);
    static void fillVertical(cairo_t* cr, double y0, double y1, const Colour& top,
                             const Colour& bottom);
    static void fillRadial(cairo_t* cr, double cx, double cy, double radius, const Colour& inner,
                           const Colour& outer);
    static void strokeWidth(cairo_t* cr, double width, const Colour& c);
    // Sky above the horizon and sea below it, across the whole width (the icons' backdrop).
    static void skyAndSea(cairo_t* cr, double width, double height, double horizon);

    // A chunky button face: a darker base below, a gradient body, a rim and a soft highlight.
    static void buttonRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                           const Colour& top, const Colour& bottom, const Colour& rim,
                           double rimWidth);
    static void buttonCircle(cairo_t* cr, double cx, double cy, double radius, const Colour& top,
                             const Colour& bottom, const Colour& rim, double rimWidth);

    // Text centred on its ink box at (cx, cy), filled and outlined (the outline drawn first, so its
    // width is the full `outlineWidth` outside the letters).
    static void outlinedText(cairo_t* cr, const FontFace& font, const std::string& utf8, double cx,
                             double cy, double size, const Colour& fill, const Colour& outline,
                             double outlineWidth);
    // The largest size at most `maxSize` at which the text's ink fits in maxWidth x maxHeight.
    static double fittingSize(cairo_t* cr, const FontFace& font, const std::string& utf8,
                              double maxSize, double maxWidth, double maxHeight);
    static void useFont(cairo_t* cr, const FontFace& font, double size);
};
