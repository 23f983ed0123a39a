#pragma once

#include <cairo.h>

#include <filesystem>

// The web app's icons for home screens and browser tabs: the island's palm tree on its beach under
// the sun, drawn at any pixel size.
class WebIconArt {
public:
    // Rounded: a rounded square, transparent outside (the plain web app icon and the favicon).
    // FullBleed: the scene to every edge (the home screen icon that the system rounds itself).
    // SafeZone: full bleed with the motif inside the central circle a maskable icon may crop to.
    enum class Style { Rounded, FullBleed, SafeZone };

    // Writes every icon into `folder` (created when missing).
    static bool writeAll(const std::filesystem::path& folder);

private:
    static bool write(const std::filesystem::path& file, int pixels, Style style);
    static void draw(cairo_t* cr, Style style);
    static void backdrop(cairo_t* cr);
    static void motif(cairo_t* cr);
};
