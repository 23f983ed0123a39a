/*
 * Feeds any bytes to the bitmap font parser and, when a font comes out, checks what its users rely
 * on: a positive line height, at least one page, and glyphs that point to a loaded page.
 */
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/BitmapFont.h"
#include "engine/services/Assets.h"
#include "tests/fuzz/FuzzTargets.h"

namespace {

// Pages are looked up beside the test fonts, where "test.png" is a real page.
void prepareOnce() {
    // A static local is initialised once, so later inputs skip the setup.
    static const bool prepared = [] {
        engine::setLogSink(nullptr);
        engine::Assets::getInstance().setRootFolder(REKEN_FUZZ_FONT_FOLDER);
        engine::Assets::getInstance().setSearchPaths({});
        return true;
    }();
    (void)prepared;
}

} // namespace

int fuzzFontFile(const std::uint8_t* data, std::size_t size) {
    prepareOnce();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Null is a valid outcome for malformed bytes and ends the checks.
    engine::BitmapFont* font = engine::BitmapFont::createFromData("fuzz.fnt", bytes);
    if (font != nullptr) {
        FUZZ_REQUIRE(font->getLineHeight() > 0);
        FUZZ_REQUIRE(font->getPageCount() > 0);
        for (std::uint32_t id : {0u, 32u, 65u, 0x10ffffu}) {
            if (const engine::BitmapGlyph* glyph = font->findGlyph(id)) {
                FUZZ_REQUIRE(glyph->page >= 0 &&
                             static_cast<std::size_t>(glyph->page) < font->getPageCount());
                FUZZ_REQUIRE(font->getPageTexture(glyph->page) != nullptr);
            }
            font->getKerning(id, 65u);
        }
    }
    // Lets go of this input's autoreleased objects, so they do not pile up over many runs.
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
