/*
 * Draws the web app icons with cairo and writes them as PNG files, one per entry in a fixed table.
 * Each entry passes from writeAll to write, which makes a canvas of its own, has draw paint the
 * backdrop and then the motif, and saves the result. All shapes are placed in the same 100 x 100
 * units, so only the canvas scale depends on the pixel size. The first failure ends the run and
 * leaves the icons written before it in place.
 */
#include "WebIconArt.h"

#include "Canvas.h"
#include "Colour.h"
#include "Painter.h"
#include "SceneryArt.h"

#include <cstdio>
#include <numbers>

namespace {
constexpr double side = 100; // the icon is drawn in 100 x 100 units at any pixel size
constexpr double horizon = 62;
constexpr double cornerRadius = 20;
// A maskable icon may be cropped to a circle of 40% of its side around the centre.
constexpr double safeZoneScale = 0.8;

struct IconFile {
    const char* name;
    int pixels;
    WebIconArt::Style style;
};
constexpr IconFile iconFiles[] = {
    {"icon-192.png", 192, WebIconArt::Style::Rounded},
    {"icon-512.png", 512, WebIconArt::Style::Rounded},
    {"icon-maskable-512.png", 512, WebIconArt::Style::SafeZone},
    {"apple-touch-icon.png", 180, WebIconArt::Style::FullBleed},
    {"favicon-32.png", 32, WebIconArt::Style::Rounded},
};
} // namespace

bool WebIconArt::writeAll(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "Cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return false;
    }
    for (const IconFile& icon : iconFiles) {
        if (!write(folder / icon.name, icon.pixels, icon.style))
            return false;
    }
    return true;
}

bool WebIconArt::write(const std::filesystem::path& file, int pixels, Style style) {
    // The scale is pixels per unit: 192 pixels give 192 / 100 = 1.92. The last argument is false
    // only for Rounded, the one style that leaves its corners unpainted.
    Canvas canvas(side, side, pixels / side, style != Style::Rounded);
    draw(canvas.cr(), style);
    // A cairo context keeps its first error and ignores later drawing calls, so one check after
    // all the drawing is enough.
    if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Drawing %s failed: %s\n", file.c_str(),
                     cairo_status_to_string(cairo_status(canvas.cr())));
        return false;
    }
    return canvas.writePng(file.string());
}

void WebIconArt::draw(cairo_t* cr, Style style) {
    if (style == Style::Rounded) {
        // The clip is set before the cairo_save below, so it stays in force for both backdrop and
        // motif.
        Painter::roundedRect(cr, 0, 0, side, side, cornerRadius);
        cairo_clip(cr);
    }
    backdrop(cr);
    cairo_save(cr);
    // Only the motif shrinks; the backdrop is already painted at full size and still reaches the
    // edges. The inset is 100 * (1 - 0.8) / 2 = 10, so the motif fills 10 to 90 on both axes, and
    // the sun's centre moves from 25 to 10 + 25 * 0.8 = 30.
    if (style == Style::SafeZone) {
        const double inset = side * (1 - safeZoneScale) / 2;
        cairo_translate(cr, inset, inset);
        cairo_scale(cr, safeZoneScale, safeZoneScale);
    }
    motif(cr);
    cairo_restore(cr);
}

// Sky and sea, to every edge of the icon.
void WebIconArt::backdrop(cairo_t* cr) {
    Painter::skyAndSea(cr, side, side, horizon);
}

void WebIconArt::motif(cairo_t* cr) {
    constexpr double pi = std::numbers::pi;
    cairo_arc(cr, 25, 25, 11, 0, 2 * pi);
    Painter::fillRadial(cr, 23, 23, 12, palette::goldLight, palette::sun);
    // cairo_arc draws a line from the current point if there is one, so a leftover path would be
    // joined to the next shape.
    cairo_new_path(cr);
    // The beach: shallow water around the sand.
    cairo_save(cr);
    cairo_translate(cr, 50, 80);
    // The squeezed scale turns the circle into an ellipse 42 wide and 42 * 0.3 = 12.6 high from
    // its centre. cairo_restore resets the scale but keeps the path, so the fill below works in
    // icon units again.
    cairo_scale(cr, 1.0, 0.3);
    cairo_arc(cr, 0, 0, 42, 0, 2 * pi);
    cairo_restore(cr);
    Painter::setColour(cr, Colour::hex(0x9ff3ea, 0.85));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 80);
    cairo_scale(cr, 1.0, 0.28);
    cairo_arc(cr, 0, 0, 36, 0, 2 * pi);
    cairo_restore(cr);
    // The sand reaches 36 * 0.28, about 10 units, above and below y = 80, which is why the
    // gradient runs from 70 to 90.
    Painter::fillVertical(cr, 70, 90, palette::sandLight, palette::sandDark);
    cairo_new_path(cr);
    // The palm tree of the title screen, its trunk standing on the sand.
    constexpr double treeScale = 0.3;
    cairo_save(cr);
    // Puts the tree's own point (90, 199) at (50, 80), the centre of the sand: the shift is 50 -
    // 27 = 23 across and 80 - 59.7 = 20.3 down.
    cairo_translate(cr, 50 - 90 * treeScale, 80 - 199 * treeScale);
    cairo_scale(cr, treeScale, treeScale);
    SceneryArt::palmTree(cr);
    cairo_restore(cr);
}
