/*
 * Pairs a pixel surface with a context scaled to design units, so callers draw in units and the
 * PNG gets whole pixels.
 */
#include "Canvas.h"

#include "FontFace.h"

#include <cmath>
#include <cstdio>

Canvas::Canvas(double widthUnits, double heightUnits, double pixelsPerUnit, bool opaque)
    : widthUnits_(widthUnits), heightUnits_(heightUnits),
      pixelWidth_(static_cast<int>(std::lround(widthUnits * pixelsPerUnit))),
      pixelHeight_(static_cast<int>(std::lround(heightUnits * pixelsPerUnit))) {
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                          pixelWidth_, pixelHeight_);
    cr_ = cairo_create(surface_);
    // The scale comes from the rounded pixel size, so the drawing fills the surface exactly: 12.5
    // units at 1 pixel each become 13 pixels and a scale of 1.04.
    cairo_scale(cr_, static_cast<double>(pixelWidth_) / widthUnits,
                static_cast<double>(pixelHeight_) / heightUnits);
    cairo_set_font_options(cr_, FontFace::plainOptions());
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::darken(double amount, double tintR, double tintG, double tintB) {
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // ATOP keeps the alpha already on the surface, so transparent surroundings stay transparent
    // and only drawn pixels take the tint.
    cairo_set_operator(cr_, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr_, tintR, tintG, tintB, amount);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

bool Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}
