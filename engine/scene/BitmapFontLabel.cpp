/*
 * Turns a UTF-8 string into positioned glyph quads of a bitmap font. A layout decodes the text to
 * code points, cuts them into lines, places each line's glyphs in font pixels with y upwards, then
 * shifts the lines for alignment and divides by the content scale factor to get design units. The
 * steps share codePoints, lines and placed, and each reads what earlier ones left there, so their
 * order is fixed. Setters lay the text out again when the value really changes, while draw reads
 * the stored result.
 */
#include "engine/scene/BitmapFontLabel.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Sprite.h"
#include "engine/services/Texture.h"

namespace engine {

namespace {

constexpr std::uint32_t LINE_BREAK = '\n';
constexpr std::uint32_t SPACE = ' ';

// Moves along a line in font pixels: kerning with the previous character, then the advance.
struct LinePen {
    const BitmapFont* font = nullptr;
    float x = 0;
    float right = 0;
    std::uint32_t previous = 0;
    // Kept apart from previous because 0 is itself a code point that a text can hold.
    bool hasPrevious = false;

    // Where the glyph's left edge goes.
    float place(std::uint32_t id, const BitmapGlyph& glyph) {
        if (hasPrevious) {
            x += static_cast<float>(font->getKerning(previous, id));
        }
        const float left = x + static_cast<float>(glyph.xoffset);
        right = std::max(right, left + static_cast<float>(glyph.width));
        x += static_cast<float>(glyph.xadvance);
        previous = id;
        hasPrevious = true;
        return left;
    }
    // A last glyph may reach past its advance: with xoffset 1, width 12 and xadvance 10, x is 10
    // but right is 13, so the line is 13 wide.
    float width() const { return std::max(x, right); }
};

// Length of the UTF-8 sequence at text[at] and its code point; a byte that starts no valid
// sequence stands for itself, so no input is lost or read past its end.
std::size_t decodeUtf8(const std::string& text, std::size_t at, std::uint32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    codePoint = lead;
    std::size_t length = 0;
    std::uint32_t value = 0, smallest = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, smallest = 0x10000;
    } else {
        return 1;
    }
    // Tested before the loop reads ahead. Callers keep at below text.size(), so the subtraction
    // cannot wrap.
    if (text.size() - at < length) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // Rejects overlong forms, values past Unicode's end and surrogates. C0 80 decodes to 0, below
    // the smallest 0x80, so it comes out as the two values 0xC0 and 0x80.
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 1;
    }
    codePoint = value;
    return length;
}

// The share of a line's free width that goes to its left.
float alignmentFactor(TextAlignment alignment) {
    switch (alignment) {
    case TextAlignment::Center:
        return 0.5f;
    case TextAlignment::Right:
        return 1.0f;
    case TextAlignment::Left:
        break;
    }
    return 0.0f;
}

} // namespace

BitmapFontLabel::BitmapFontLabel() {
    setAnchorPoint({0.5f, 0.5f});
}

BitmapFontLabel::~BitmapFontLabel() {
    safeRelease(font);
}

BitmapFontLabel* BitmapFontLabel::create(const std::string& text, const std::string& fntName,
                                         float maxLineWidth, TextAlignment alignment) {
    return createAutoreleased<BitmapFontLabel>(text, fntName, maxLineWidth, alignment);
}

bool BitmapFontLabel::init(const std::string& newText, const std::string& fntName,
                           float newMaxLineWidth, TextAlignment newAlignment) {
    font = BitmapFont::getOrLoad(fntName);
    if (font == nullptr) {
        return false; // the font has written the line naming the file
    }
    // The label holds its own reference, so the font outlives its removal from the cache while the
    // label uses it.
    font->retain();
    text = newText;
    // Negative widths, and NaN by the argument order of std::max, become 0, which means no limit.
    maxLineWidth = std::max(0.0f, newMaxLineWidth);
    alignment = newAlignment;
    relayout();
    return true;
}

void BitmapFontLabel::setString(const std::string& newText) {
    if (newText == text) {
        return;
    }
    text = newText;
    relayout();
}

void BitmapFontLabel::setAlignment(TextAlignment newAlignment) {
    if (newAlignment != alignment) {
        alignment = newAlignment;
        relayout();
    }
}

void BitmapFontLabel::setMaxLineWidth(float width) {
    width = std::max(0.0f, width);
    if (width != maxLineWidth) {
        maxLineWidth = width;
        relayout();
    }
}

// Needs the font that a successful init sets. Everything is measured in font pixels until
// alignLines, and the content size is converted separately at the end.
void BitmapFontLabel::relayout() {
    const float scale = SceneManager::getInstance().getContentScaleFactor();
    const float lineHeight = static_cast<float>(font->getLineHeight());
    decodeText();
    breakLines();
    placed.clear();
    const float height = static_cast<float>(lines.size()) * lineHeight;
    float widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Tops count down from the full height: three lines of height 20 get 60, 40 and 20, so the
        // last one ends at 0.
        placeLine(lines[i], height - static_cast<float>(i) * lineHeight);
        widest = std::max(widest, lines[i].width);
    }
    alignLines(widest, scale);
    setContentSize({widest / scale, height / scale});
}

void BitmapFontLabel::decodeText() {
    codePoints.clear();
    std::uint32_t codePoint = 0;
    for (std::size_t at = 0; at < text.size();) {
        at += decodeUtf8(text, at, codePoint);
        codePoints.push_back(codePoint);
    }
}

// Greedy: each pass of the outer loop emits one line and moves lineBegin on. Empty text still
// gives one empty line, so the label keeps one line's height.
void BitmapFontLabel::breakLines() {
    lines.clear();
    // The limit is compared with pen widths, so it is brought to font pixels: 100 units at scale 2
    // allow 200.
    const float limit = maxLineWidth > 0
                            ? maxLineWidth * SceneManager::getInstance().getContentScaleFactor()
                            : std::numeric_limits<float>::infinity();
    const std::size_t count = codePoints.size();
    std::size_t lineBegin = 0;
    while (true) {
        LinePen pen{font};
        std::size_t lastSpace = lineBegin;
        std::size_t at = lineBegin;
        bool wrapped = false;
        for (; at < count && codePoints[at] != LINE_BREAK; ++at) {
            const BitmapGlyph* glyph = font->findGlyph(codePoints[at]);
            if (glyph == nullptr) {
                continue;
            }
            // A copy is advanced, so a character that does not fit leaves the line's own pen
            // untouched.
            LinePen trial = pen;
            trial.place(codePoints[at], *glyph);
            // A line takes at least one glyph however narrow the limit, which guarantees progress.
            // Spaces never cause a wrap themselves; they may hang over the limit.
            if (pen.hasPrevious && codePoints[at] != SPACE && trial.width() > limit) {
                // Wrap at the last space of the line, or before this character if there is none.
                const std::size_t end = lastSpace > lineBegin ? lastSpace : at;
                lines.push_back({lineBegin, end});
                // The space wrapped at belongs to neither line: if "ab cd" overflows at d, the
                // lines are 0 to 2 and 3 onwards. A space at lineBegin does not count, as wrapping
                // there would give an empty line.
                lineBegin = lastSpace > lineBegin ? lastSpace + 1 : at;
                wrapped = true;
                break;
            }
            if (codePoints[at] == SPACE) {
                lastSpace = at;
            }
            pen = trial;
        }
        if (wrapped) {
            continue;
        }
        lines.push_back({lineBegin, at});
        // A text ending in a line break gets here one pass later, after an empty last line: "a\n"
        // makes two lines.
        if (at >= count) {
            return;
        }
        lineBegin = at + 1;
    }
}

void BitmapFontLabel::placeLine(Line& line, float top) {
    line.firstGlyph = placed.size();
    LinePen pen{font};
    for (std::size_t at = line.begin; at < line.end; ++at) {
        const std::uint32_t id = codePoints[at];
        const BitmapGlyph* glyph = font->findGlyph(id);
        // A missing character takes no width and leaves the pen's previous character alone, so its
        // neighbours kern with each other. breakLines skips it the same way, which keeps both
        // measurements equal.
        if (glyph == nullptr) {
            if (font->reportMissingCharacter(id)) {
                logWarning("BitmapFontLabel: font \"%s\" has no character U+%04X",
                           font->getName().c_str(), id);
            }
            continue;
        }
        const float left = pen.place(id, *glyph);
        const Texture* page = font->getPageTexture(glyph->page);
        // Tested after the pen has moved, so a space still takes up its advance.
        if (glyph->width == 0 || glyph->height == 0 || page == nullptr) {
            continue; // nothing to draw, as for a space
        }
        const float pageWidth = static_cast<float>(page->getPixelsWide());
        const float pageHeight = static_cast<float>(page->getPixelsHigh());
        const float width = static_cast<float>(glyph->width);
        const float height = static_cast<float>(glyph->height);
        PlacedGlyph item;
        // yoffset runs down from the line's top while y runs up: top 40, yoffset 4 and height 10
        // put the bottom edge at 26.
        item.rect = Rect(left, top - static_cast<float>(glyph->yoffset) - height, width, height);
        item.page = glyph->page;
        item.u0 = static_cast<float>(glyph->x) / pageWidth;
        item.v0 = static_cast<float>(glyph->y) / pageHeight;
        item.u1 = static_cast<float>(glyph->x + glyph->width) / pageWidth;
        item.v1 = static_cast<float>(glyph->y + glyph->height) / pageHeight;
        placed.push_back(item);
    }
    line.width = pen.width();
}

void BitmapFontLabel::alignLines(float widest, float scale) {
    const float factor = alignmentFactor(alignment);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line's glyphs run up to the next line's firstGlyph. An empty line has the same start
        // as its successor, so its range is empty.
        const std::size_t end = i + 1 < lines.size() ? lines[i + 1].firstGlyph : placed.size();
        // Still in font pixels, so it is added before the division: widest 200 and width 120,
        // centred, give 40, or 20 units at scale 2.
        const float shift = (widest - lines[i].width) * factor;
        for (std::size_t g = lines[i].firstGlyph; g < end; ++g) {
            Rect& rect = placed[g].rect;
            rect = Rect((rect.origin.x + shift) / scale, rect.origin.y / scale,
                        rect.size.width / scale, rect.size.height / scale);
        }
    }
}

void BitmapFontLabel::appendDumpFields(std::string& out) const {
    out += ",\"text\":";
    SceneDump::appendString(out, text);
    out += ",\"font\":";
    // The font is null if init failed, and the dump then shows an empty name.
    SceneDump::appendString(out, font != nullptr ? font->getName() : std::string());
}

void BitmapFontLabel::draw(DrawList& list, const AffineTransform& world) const {
    const Color4B color = getDisplayedColor();
    for (const PlacedGlyph& glyph : placed) {
        list.add(makeQuad(world, glyph.rect, font->getPageTexture(glyph.page), glyph.u0, glyph.v0,
                          glyph.u1, glyph.v1, color, BlendMode::Normal));
    }
}

} // namespace engine
