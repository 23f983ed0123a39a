/*
 * Turns shapes, gradients, strokes and text into calls on the caller's Cairo context. The path
 * helpers add a shape to the current path; the gradient fills and strokeWidth paint it and keep
 * it, so one outline can be filled and then stroked. The caller therefore clears the path before
 * the next shape, as the button and backdrop helpers do for themselves. Painting also leaves its
 * source and line settings behind on the context.
 */
#include "Painter.h"

#include "FontFace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void Painter::setColour(cairo_t* cr, const Colour& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void Painter::roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Caps the radius at half the shorter side, or the corner arcs would overlap: 140 x 28 with
    // radius 20 gets 14.
    const double r = std::min(radius, std::min(w, h) / 2);
    const double pi = std::numbers::pi;
    // Without a new sub-path the first arc would be joined by a line to wherever the path last
    // ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void Painter::starPath(cairo_t* cr, double cx, double cy, double outer, double inner,
                       double rotationDegrees) {
    const double pi = std::numbers::pi;
    // With y growing downwards, -pi/2 puts the first point straight up, and a positive rotation
    // turns the star clockwise.
    const double start = -pi / 2 + rotationDegrees * pi / 180;
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = start + i * pi / 5;
        const double x = cx + radius * std::cos(angle);
        const double y = cy + radius * std::sin(angle);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

void Painter::fillVertical(cairo_t* cr, double y0, double y1, const Colour& top,
                           const Colour& bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this only gives up ours.
    cairo_pattern_destroy(p);
}

void Painter::fillRadial(cairo_t* cr, double cx, double cy, double radius, const Colour& inner,
                         const Colour& outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void Painter::strokeWidth(cairo_t* cr, double width, const Colour& c) {
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

void Painter::buttonRect(cairo_t* cr, double x, double y, double w, double h, double radius,
                         const Colour& top, const Colour& bottom, const Colour& rim,
                         double rimWidth) {
    const double depth = h * 0.08;
    const double inset = rimWidth / 2 + 0.5;
    // Leaves room for the base and half a rim on each side. With h 50 and rimWidth 2, depth is 4,
    // inset 1.5 and bodyH 43: the face spans 1.5 to 44.5 and the base 5.5 to 48.5.
    const double bodyH = h - depth - 2 * inset;
    // Base: the side of the key, seen below its face.
    roundedRect(cr, x + inset, y + inset + depth, w - 2 * inset, bodyH, radius);
    setColour(cr, bottom.darker(0.62));
    cairo_fill_preserve(cr);
    strokeWidth(cr, rimWidth, palette::navy.withAlpha(0.9));
    cairo_new_path(cr);
    // Face.
    roundedRect(cr, x + inset, y + inset, w - 2 * inset, bodyH, radius);
    fillVertical(cr, y + inset, y + inset + bodyH, top, bottom);
    strokeWidth(cr, rimWidth, rim);
    cairo_new_path(cr);
    // Highlight on the upper part of the face.
    const double hx = x + inset + rimWidth;
    const double hw = w - 2 * inset - 2 * rimWidth;
    roundedRect(cr, hx, y + inset + rimWidth * 0.9, hw, bodyH * 0.42,
                std::max(1.0, radius - rimWidth));
    fillVertical(cr, y + inset, y + inset + bodyH * 0.45, palette::white.withAlpha(0.55),
                 palette::white.withAlpha(0.05));
    cairo_new_path(cr);
}

void Painter::buttonCircle(cairo_t* cr, double cx, double cy, double radius, const Colour& top,
                           const Colour& bottom, const Colour& rim, double rimWidth) {
    const double pi = std::numbers::pi;
    const double depth = radius * 0.12;
    // Face and base are moved half of depth up and down from cy, so the pair with its rim stays
    // within radius. Radius 30 and rimWidth 2 give r 26.7, reaching 29.5 each way with the rim.
    const double r = radius - rimWidth / 2 - 0.5 - depth / 2;
    const double faceY = cy - depth / 2;
    cairo_arc(cr, cx, faceY + depth, r, 0, 2 * pi);
    setColour(cr, bottom.darker(0.62));
    cairo_fill_preserve(cr);
    strokeWidth(cr, rimWidth, palette::navy.withAlpha(0.9));
    cairo_new_path(cr);
    cairo_arc(cr, cx, faceY, r, 0, 2 * pi);
    fillVertical(cr, faceY - r, faceY + r, top, bottom);
    strokeWidth(cr, rimWidth, rim);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, faceY - r * 0.42);
    cairo_scale(cr, 1.0, 0.55);
    cairo_arc(cr, 0, 0, r * 0.72, 0, 2 * pi);
    // Undoes the squash before painting, so the gradient is measured in plain units; the path
    // keeps its oval shape.
    cairo_restore(cr);
    fillVertical(cr, faceY - r, faceY, palette::white.withAlpha(0.6),
                 palette::white.withAlpha(0.05));
    cairo_new_path(cr);
}

void Painter::useFont(cairo_t* cr, const FontFace& font, double size) {
    cairo_set_font_face(cr, font.cairoFace());
    cairo_set_font_size(cr, size);
}

void Painter::outlinedText(cairo_t* cr, const FontFace& font, const std::string& utf8, double cx,
                           double cy, double size, const Colour& fill, const Colour& outline,
                           double outlineWidth) {
    useFont(cr, font, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    // Moves the pen so that the ink, not the advance width, is centred: with x_bearing 1, width 20
    // and cx 70 the pen starts at 59 and the ink spans 60 to 80.
    const double x = cx - (e.x_bearing + e.width / 2);
    const double y = cy - (e.y_bearing + e.height / 2);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, utf8.c_str());
    if (outlineWidth > 0)
        strokeWidth(cr, outlineWidth * 2, outline);
    setColour(cr, fill);
    // This fill uses up the path, so callers need not clear it.
    cairo_fill(cr);
}

double Painter::fittingSize(cairo_t* cr, const FontFace& font, const std::string& utf8,
                            double maxSize, double maxWidth, double maxHeight) {
    useFont(cr, font, maxSize);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    // Starts at 1, so text is shrunk but not enlarged. Ink of 60 x 20 at size 24 in a 45 x 18 box
    // gives 0.75 and 0.9; the smaller wins and the result is 18. The context is left at maxSize,
    // so the result still has to be set before drawing.
    double scale = 1.0;
    if (e.width > maxWidth)
        scale = std::min(scale, maxWidth / e.width);
    if (e.height > maxHeight)
        scale = std::min(scale, maxHeight / e.height);
    return maxSize * scale;
}

void Painter::skyAndSea(cairo_t* cr, double width, double height, double horizon) {
    cairo_rectangle(cr, 0, 0, width, horizon);
    fillVertical(cr, 0, horizon, palette::skyTop, palette::skyHorizon);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, horizon, width, height - horizon);
    fillVertical(cr, horizon, height, palette::seaTop, palette::seaDeep);
    cairo_new_path(cr);
}
