/*
 * Draws one scene in 100 x 100 units and writes it as a PNG at each pixel size in the list, each
 * in its own theme folder. writeAll makes the folder and calls write, which scales a canvas to the
 * size, has draw fill it and checks Cairo's status before saving. The first failure ends the run
 * with false and leaves the earlier files in place.
 */
#include "DesktopIconArt.h"

#include "Canvas.h"
#include "Colour.h"
#include "FontFace.h"
#include "Painter.h"

#include <cstdio>
#include <numbers>
#include <string>

namespace {
constexpr double side = 100; // drawn in 100 x 100 units at every pixel size
constexpr double horizon = 58;
constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};
// Below this many pixels the sum would be a smudge: the island alone.
constexpr int smallestWithText = 48;
} // namespace

bool DesktopIconArt::writeAll(const std::filesystem::path& iconsFolder, const FontFace& font) {
    for (int pixels : sizes) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const std::filesystem::path folder = iconsFolder / "hicolor" / size / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "Cannot make %s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
        if (!write(folder / "rekeneiland.png", pixels, font))
            return false;
    }
    return true;
}

bool DesktopIconArt::write(const std::filesystem::path& file, int pixels, const FontFace& font) {
    // A floating-point division, as side is a double: 16 pixels give 0.16 and 256 give 2.56.
    Canvas canvas(side, side, pixels / side, false);
    draw(canvas.cr(), font, pixels);
    // Cairo errors stick to the context, so one check covers the whole drawing.
    if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Drawing %s failed: %s\n", file.c_str(),
                     cairo_status_to_string(cairo_status(canvas.cr())));
        return false;
    }
    return canvas.writePng(file.string());
}

void DesktopIconArt::draw(cairo_t* cr, const FontFace& font, int pixels) {
    constexpr double pi = std::numbers::pi;
    Painter::roundedRect(cr, 4, 4, side - 8, side - 8, 18);
    cairo_clip(cr);
    Painter::skyAndSea(cr, side, side, horizon);
    cairo_arc(cr, 78, 20, 10, 0, 2 * pi);
    Painter::fillRadial(cr, 76, 18, 11, palette::goldLight, palette::sun);
    cairo_new_path(cr);
    // The island: a low dune of sand on the sea.
    cairo_save(cr);
    cairo_translate(cr, 42, 66);
    // Squashes the circle of radius 34 to about 10.9 high each way, so it spans y 55 to 77, the
    // range of the gradient below.
    cairo_scale(cr, 1.0, 0.32);
    cairo_arc(cr, 0, 0, 34, 0, 2 * pi);
    cairo_restore(cr);
    Painter::fillVertical(cr, 55, 77, palette::sandLight, palette::sandDark);
    cairo_new_path(cr);
    palm(cr);
    if (pixels >= smallestWithText) {
        Painter::outlinedText(cr, font, "1+2", 70, 84, 24, palette::white, palette::navy, 3);
    }
    // The rim is centred on the clip's edge, so half its width would be cut off. The clip used up
    // its path, hence the second outline.
    cairo_reset_clip(cr);
    Painter::roundedRect(cr, 4, 4, side - 8, side - 8, 18);
    Painter::strokeWidth(cr, 3, palette::navy);
    cairo_new_path(cr);
}

// A leaning trunk and five fronds, bold enough to read at 16 pixels.
void DesktopIconArt::palm(cairo_t* cr) {
    cairo_move_to(cr, 40, 64);
    cairo_curve_to(cr, 40, 50, 34, 38, 28, 28);
    Painter::strokeWidth(cr, 6, palette::trunk);
    cairo_new_path(cr);
    const struct {
        double dx, dy, bend;
    } fronds[] = {{-20, 4, 8}, {-14, -12, -6}, {4, -16, -8}, {18, -6, -6}, {16, 10, 8}};
    for (const auto& frond : fronds) {
        cairo_move_to(cr, 28, 28);
        // A positive bend lifts the control points above the straight line, a negative one lowers
        // them. The first frond has controls (18, 22) and (8, 28) and its tip at (8, 32).
        cairo_curve_to(cr, 28 + frond.dx / 2, 28 + frond.dy / 2 - frond.bend, 28 + frond.dx,
                       28 + frond.dy - frond.bend / 2, 28 + frond.dx, 28 + frond.dy);
        Painter::strokeWidth(cr, 5, palette::leafDark);
        cairo_new_path(cr);
        cairo_move_to(cr, 28, 28);
        cairo_curve_to(cr, 28 + frond.dx / 2, 28 + frond.dy / 2 - frond.bend, 28 + frond.dx,
                       28 + frond.dy - frond.bend / 2, 28 + frond.dx, 28 + frond.dy);
        Painter::strokeWidth(cr, 2.5, palette::leafLight);
        cairo_new_path(cr);
    }
}
