#pragma once

#include <cairo.h>

#include <string>

// A Cairo image surface measured in design units: one unit is `pixelsPerUnit` pixels
// (2 for the hd folder, 1 for sd). Drawing uses units with the origin at the top left.
class Canvas {
public:
    Canvas(double widthUnits, double heightUnits, double pixelsPerUnit, bool opaque);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    double widthUnits() const { return widthUnits_; }
    double heightUnits() const { return heightUnits_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    // The pressed or inactive look: everything drawn so far, darkened towards `tint`.
    void darken(double amount, double tintR = 0, double tintG = 0, double tintB = 0.05);
    bool writePng(const std::string& path) const;

private:
    double widthUnits_;
    double heightUnits_;
    int pixelWidth_;
    int pixelHeight_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};
