#pragma once

#include <cairo.h>

#include <filesystem>

class FontFace;

// The desktop program's icon in the sizes of the freedesktop hicolor theme: a palm island with a
// sum on the sea, on a rounded square. Written as <folder>/hicolor/NxN/apps/rekeneiland.png, the
// layout an icon theme takes as it is.
class DesktopIconArt {
public:
    static bool writeAll(const std::filesystem::path& iconsFolder, const FontFace& font);

private:
    static bool write(const std::filesystem::path& file, int pixels, const FontFace& font);
    static void draw(cairo_t* cr, const FontFace& font, int pixels);
    static void palm(cairo_t* cr);
};
