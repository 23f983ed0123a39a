#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Texture;

// One character of a bitmap font, in the font's pixels.
struct BitmapGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

// An AngelCode BMFont text file (.fnt) with its PNG pages. Loading is strict: any problem with
// the file or its pages gives nothing and one log line naming the file.
class BitmapFont : public Ref {
public:
    static constexpr int MAX_CHARS = 65536;
    static constexpr int MAX_KERNINGS = 1 << 20;
    static constexpr int MAX_PAGES = 256;
    static constexpr std::size_t MAX_FILE_BYTES = 16u << 20;

    // The font of a plain file name, parsed once per file and kept until removeAllFonts.
    static BitmapFont* getOrLoad(const std::string& fntName);
    static void removeAllFonts();
    static std::size_t cachedFontCount();

    // Parses bytes as the font file fntName and loads its pages; autoreleased, not cached.
    static BitmapFont* createFromData(const std::string& fntName, const std::string& bytes);

    BitmapFont() = default;
    ~BitmapFont() override;
    bool init(const std::string& fntName, const std::string& bytes);

    const std::string& getName() const { return name; }
    int getLineHeight() const { return lineHeight; }
    int getBase() const { return base; }
    std::size_t getGlyphCount() const { return glyphs.size(); }
    std::size_t getPageCount() const { return pages.size(); }
    const BitmapGlyph* findGlyph(std::uint32_t id) const;
    // The extra advance between two characters, 0 when the font has no pair for them.
    int getKerning(std::uint32_t first, std::uint32_t second) const;
    Texture* getPageTexture(int page) const;

    // True the first time a missing character is reported, so callers log it once.
    bool reportMissingCharacter(std::uint32_t id);

private:
    // False with an empty problem when the texture cache has already logged the failure.
    bool loadPages(const std::vector<std::string>& pageFiles, std::string& problem);
    bool checkGlyphsInsidePages(std::string& problem) const;

    std::string name;
    int lineHeight = 0;
    int base = 0;
    std::vector<Texture*> pages;
    std::unordered_map<std::uint32_t, BitmapGlyph> glyphs;
    std::unordered_map<std::uint64_t, int> kernings;
    std::unordered_set<std::uint32_t> reportedMissing;
};

} // namespace engine
