#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

// One font file opened with FreeType, also usable by Cairo for text in the art.
class FontFace {
public:
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool open(const std::string& path);

    // The face for FreeType's own measuring; Cairo draws from a second face of the same file, as
    // Cairo remembers the size it last set on its face and must not find it changed.
    FT_Face ftFace() const { return face_; }
    cairo_font_face_t* cairoFace() const { return cairoFace_; }
    // Font options that keep rendering free of hinting, so every run draws the same pixels.
    static cairo_font_options_t* plainOptions();

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Face cairoFtFace_ = nullptr;
    cairo_font_face_t* cairoFace_ = nullptr;
};
