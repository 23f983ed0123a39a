#pragma once

#include <cairo.h>

#include <string>
#include <vector>

class FontFace;

// Renders printable ASCII (32 to 126) and the accented letters of Latin-1 of a FreeType font as
// white letters with a navy outline onto one PNG page and describes them in an AngelCode BMFont
// text file.
class BitmapFontMaker {
public:
    static constexpr int PAGE_COUNT = 2;

    struct Glyph {
        int id = 0;
        int x = 0, y = 0, width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
        unsigned index = 0; // FreeType glyph index
        double left = 0;    // ink box in pixels relative to the pen, y up
        double top = 0;
    };

    // `name` is the file stem ("ravie70"); `lineHeight` is in pixels of the folder being made,
    // which has `pixelsPerUnit` pixels per design unit.
    BitmapFontMaker(const FontFace& font, std::string name, double lineHeight, int pixelsPerUnit);
    ~BitmapFontMaker();
    BitmapFontMaker(const BitmapFontMaker&) = delete;
    BitmapFontMaker& operator=(const BitmapFontMaker&) = delete;

    // First measure, then render onto a page of the given size (false if the glyphs do not fit).
    bool measureGlyphs();
    bool fits(int width, int height) { return pack(width, height); }
    bool renderPage(int width, int height);
    std::string pageFileName(int page) const { return name_ + "_" + std::to_string(page) + ".png"; }
    std::string fntText() const;
    cairo_surface_t* page(int page) const { return pages_[page]; }
    int lineHeight() const { return lineHeightPx_; }
    int base() const { return base_; }
    const Glyph* glyph(int id) const;

private:
    bool placeBaseline();
    bool measure();
    double padding() const;
    bool pack(int width, int height);
    bool packPage(int page, int width, int height);
    void render();

    const FontFace& font_;
    std::string name_;
    int toWholeUnits(double pixels) const;

    double lineHeight_;
    int pixelsPerUnit_;
    int lineHeightPx_ = 0;
    double emPixels_ = 0;
    double outline_ = 0;
    int base_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    std::vector<Glyph> glyphs_;
    cairo_surface_t* pages_[PAGE_COUNT] = {};
};
