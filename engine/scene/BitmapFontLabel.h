#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;

enum class TextAlignment { Left, Center, Right };

// A text drawn with a bitmap font. Lines break at '\n' and, with a maximum line width, at the
// last space that keeps a line within it. Lines are aligned within the widest one; the content
// size is (widest line, lines x line height) in design units. Anchored at its centre.
class BitmapFontLabel : public Node {
public:
    // Nothing, with one log line, when the font cannot be loaded. maxLineWidth is in design
    // units; 0 means no limit.
    static BitmapFontLabel* create(const std::string& text, const std::string& fntName,
                                   float maxLineWidth = 0,
                                   TextAlignment alignment = TextAlignment::Left);
    // A label needs a font.
    bool init() override { return false; }
    bool init(const std::string& text, const std::string& fntName, float maxLineWidth,
              TextAlignment alignment);
    ~BitmapFontLabel() override;
    const char* getTypeName() const override { return "BitmapFontLabel"; }
    void appendDumpFields(std::string& out) const override;

    // Setting the text it already shows does nothing.
    void setString(const std::string& text);
    const std::string& getString() const { return text; }
    void setAlignment(TextAlignment newAlignment);
    TextAlignment getAlignment() const { return alignment; }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth; }
    const BitmapFont* getFont() const { return font; }

    // A laid-out character: its rectangle in content coordinates (design units) and its region
    // of the page texture, normalised with v = 0 at the image's top.
    struct PlacedGlyph {
        Rect rect;
        int page = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    const std::vector<PlacedGlyph>& getPlacedGlyphs() const {
        settleLayout();
        return placed;
    }
    std::size_t getLineCount() const {
        settleLayout();
        return lines.size();
    }

    void draw(DrawList& list, const AffineTransform& world) const override;

    BitmapFontLabel();

protected:
    // As it would have been laid out when it was made.
    void layOut() override { relayout(scaleWhenMade); }

private:
    struct Line {
        std::size_t begin = 0; // range of codePoints, without the break itself
        std::size_t end = 0;
        std::size_t firstGlyph = 0;
        float width = 0; // font pixels
    };

    void relayout();
    void relayout(float scale);
    void decodeText();
    void breakLines(float scale);
    // Places the glyphs of a line in font pixels, its top edge at top.
    void placeLine(Line& line, float top);
    // Shifts each line within the widest and converts to design units.
    void alignLines(float widest, float scale);

    BitmapFont* font = nullptr;
    std::string text;
    float maxLineWidth = 0;
    TextAlignment alignment = TextAlignment::Left;
    float scaleWhenMade = 1;
    // Kept between layouts so that short per-frame texts reuse their storage.
    std::vector<std::uint32_t> codePoints;
    std::vector<Line> lines;
    std::vector<PlacedGlyph> placed;
};

} // namespace engine
