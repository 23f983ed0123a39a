#include "BitmapFontMaker.h"

#include "Colour.h"
#include "FontFace.h"
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
constexpr int firstChar = 32;
constexpr int lastChar = 126;
constexpr int glyphSpacing = 2; // empty pixels between glyphs, so filtering never bleeds

// Printable ASCII on the first page, then on a page of their own the accented letters of
// Latin-1 (for Dutch, Spanish and English names): every letter from U+00C0 to U+00FF but the
// multiplication and division signs, and the inverted marks a Spanish question or exclamation
// opens with. The first page stays as it was before they were added.
std::vector<int> characters() {
    std::vector<int> list;
    for (int c = firstChar; c <= lastChar; ++c)
        list.push_back(c);
    list.push_back(0xA1);
    list.push_back(0xBF);
    for (int c = 0xC0; c <= 0xFF; ++c) {
        if (c != 0xD7 && c != 0xF7)
            list.push_back(c);
    }
    return list;
}

bool isAscii(int c) {
    return c <= lastChar;
}
} // namespace

BitmapFontMaker::BitmapFontMaker(const FontFace& font, std::string name, double lineHeight,
                                 int pixelsPerUnit)
    : font_(font), name_(std::move(name)), lineHeight_(lineHeight), pixelsPerUnit_(pixelsPerUnit) {}

int BitmapFontMaker::toWholeUnits(double pixels) const {
    return static_cast<int>(std::lround(pixels / pixelsPerUnit_)) * pixelsPerUnit_;
}

BitmapFontMaker::~BitmapFontMaker() {
    for (cairo_surface_t* page : pages_) {
        if (page)
            cairo_surface_destroy(page);
    }
}

bool BitmapFontMaker::measureGlyphs() {
    lineHeightPx_ = static_cast<int>(std::lround(lineHeight_));
    // Large letters for small readers: 0.88 em per line. Only descenders reach past the line.
    emPixels_ = lineHeight_ * 0.88;
    outline_ = lineHeight_ / 16.0;
    return placeBaseline() && measure();
}

bool BitmapFontMaker::renderPage(int width, int height) {
    if (!pack(width, height)) {
        std::fprintf(stderr, "The glyphs of %s do not fit on a %d x %d page\n", name_.c_str(),
                     width, height);
        return false;
    }
    pageWidth_ = width;
    pageHeight_ = height;
    render();
    return true;
}

bool BitmapFontMaker::placeBaseline() {
    // Digits sit in the middle of the line, so a number centred on a button looks centred.
    FT_Face face = font_.ftFace();
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels_ * 64)), 72, 72) !=
            0 ||
        FT_Load_Char(face, '0', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        std::fprintf(stderr, "Cannot size the font for %s\n", name_.c_str());
        return false;
    }
    const double digitHeight = face->glyph->metrics.height / 64.0;
    base_ = static_cast<int>(std::lround((lineHeight_ + digitHeight) / 2));
    return true;
}

// Room around the ink for the outline and its anti-aliased edge, and no more, so that small
// fonts do not take more room than large ones.
double BitmapFontMaker::padding() const {
    return std::ceil(outline_ + 0.5);
}

bool BitmapFontMaker::measure() {
    FT_Face face = font_.ftFace();
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels_ * 64)), 72, 72) !=
        0) {
        std::fprintf(stderr, "Cannot size the font for %s\n", name_.c_str());
        return false;
    }
    const double pad = padding();
    glyphs_.clear();
    for (int c : characters()) {
        Glyph g;
        g.id = c;
        g.page = isAscii(c) ? 0 : 1;
        g.index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        if (g.index == 0 ||
            FT_Load_Glyph(face, g.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
            std::fprintf(stderr, "The font has no glyph for character %d\n", c);
            return false;
        }
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        const double advance = m.horiAdvance / 64.0;
        // Advances in whole design units: a text is then exactly as wide in hd as in sd.
        g.xadvance = toWholeUnits(advance + outline_);
        if (m.width > 0 && m.height > 0) {
            const double left = std::floor(m.horiBearingX / 64.0 - pad);
            const double right = std::ceil((m.horiBearingX + m.width) / 64.0 + pad);
            const double top = std::ceil(m.horiBearingY / 64.0 + pad);
            const double bottom = std::floor((m.horiBearingY - m.height) / 64.0 - pad);
            g.left = left;
            g.top = top;
            g.width = static_cast<int>(right - left);
            g.height = static_cast<int>(top - bottom);
            g.xoffset = static_cast<int>(left);
        }
        glyphs_.push_back(g);
    }
    // No ASCII glyph box starts above the line, so their y offsets are zero or more. The
    // accented letters are placed by the same line and may reach above it: they were added
    // later, and the letters the game already shows must stay exactly where they were.
    for (const Glyph& g : glyphs_) {
        if (isAscii(g.id))
            base_ = std::max(base_, static_cast<int>(g.top));
    }
    for (Glyph& g : glyphs_)
        g.yoffset = g.width > 0 ? base_ - static_cast<int>(g.top) : 0;
    // Likewise no ASCII box starts left of the pen: the outline of a label's first letter stays
    // inside the label, so a centred label looks centred. Every glyph moves by the same amount.
    int shift = 0;
    for (const Glyph& g : glyphs_) {
        if (isAscii(g.id))
            shift = std::max(shift, -g.xoffset);
    }
    shift = (shift + pixelsPerUnit_ - 1) / pixelsPerUnit_ * pixelsPerUnit_;
    for (Glyph& g : glyphs_)
        g.xoffset = g.width > 0 ? g.xoffset + shift : 0;
    return true;
}

bool BitmapFontMaker::pack(int width, int height) {
    for (int page = 0; page < PAGE_COUNT; ++page) {
        if (!packPage(page, width, height))
            return false;
    }
    return true;
}

// Shelf packing, tallest first.
bool BitmapFontMaker::packPage(int page, int width, int height) {
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs_) {
        if (g.page == page)
            order.push_back(&g);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int x = glyphSpacing, y = glyphSpacing, shelf = 0;
    for (Glyph* g : order) {
        if (x + g->width + glyphSpacing > width) {
            x = glyphSpacing;
            y += shelf + glyphSpacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->width + glyphSpacing;
        shelf = std::max(shelf, g->height);
    }
    return y + shelf + glyphSpacing <= height;
}

void BitmapFontMaker::render() {
    for (int page = 0; page < PAGE_COUNT; ++page) {
        if (pages_[page])
            cairo_surface_destroy(pages_[page]);
        pages_[page] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageWidth_, pageHeight_);
        cairo_t* cr = cairo_create(pages_[page]);
        cairo_set_font_options(cr, FontFace::plainOptions());
        cairo_set_font_face(cr, font_.cairoFace());
        cairo_set_font_size(cr, emPixels_);
        for (int pass = 0; pass < 2; ++pass) {
            for (const Glyph& g : glyphs_) {
                if (g.width == 0 || g.page != page)
                    continue;
                cairo_glyph_t cg{g.index, g.x - g.left, g.y + g.top};
                cairo_new_path(cr);
                cairo_glyph_path(cr, &cg, 1);
                if (pass == 0) {
                    Painter::strokeWidth(cr, outline_ * 2, palette::navy);
                } else {
                    Painter::setColour(cr, palette::white);
                    cairo_fill(cr);
                }
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(pages_[page]);
    }
}

std::string BitmapFontMaker::fntText() const {
    std::ostringstream out;
    const int pad = static_cast<int>(padding());
    out << "info face=\"Comic Neue Bold\" size=" << std::lround(emPixels_)
        << " bold=1 italic=0 charset=\"\" unicode=0 stretchH=100 smooth=1 aa=1 padding=" << pad
        << ',' << pad << ',' << pad << ',' << pad << " spacing=" << glyphSpacing << ','
        << glyphSpacing << " outline=" << std::lround(outline_) << '\n';
    out << "common lineHeight=" << lineHeightPx_ << " base=" << base_ << " scaleW=" << pageWidth_
        << " scaleH=" << pageHeight_ << " pages=" << PAGE_COUNT
        << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    for (int page = 0; page < PAGE_COUNT; ++page)
        out << "page id=" << page << " file=\"" << pageFileName(page) << "\"\n";
    out << "chars count=" << glyphs_.size() << '\n';
    for (const Glyph& g : glyphs_) {
        out << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width
            << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.xadvance << " page=" << g.page << " chnl=15\n";
    }
    return out.str();
}

const BitmapFontMaker::Glyph* BitmapFontMaker::glyph(int id) const {
    for (const Glyph& g : glyphs_) {
        if (g.id == id)
            return &g;
    }
    return nullptr;
}
