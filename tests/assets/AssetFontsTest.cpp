#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/services/Assets.h"
#include "engine/services/TextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Folder {
    const char* name;
    float contentScale;
};
const Folder folders[] = {{"hd", 2.0f}, {"sd", 1.0f}};

struct FontCase {
    const char* fnt;
    float designLineHeight; // the line height in design units, the same in both folders
};
const FontCase fonts[] = {{"ravie70.fnt", 35.0f}, {"ravie35.fnt", 17.5f}};

// Texts the game shows: the level banner and the keypad's largest entry.
const char* const texts[] = {"Level: 90", "10005", "Zoë Ñúñez-Çà"};

struct Layout {
    float width = 0;
    float height = 0;
    std::size_t glyphs = 0;
};

// Loads the committed fonts the way the game does: asset root plus one folder, and the
// folder's content scale factor.
class AssetFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        useNoFolder();
        setLogSink(std::move(previousSink));
    }

    void useFolder(const Folder& folder) {
        useNoFolder();
        Assets::getInstance().setRootFolder(REKEN_ASSETS_DIR);
        Assets::getInstance().setSearchPaths({folder.name});
        SceneManager::getInstance().setContentScaleFactor(folder.contentScale);
    }

    static void useNoFolder() {
        AutoreleasePool::getInstance().clear();
        BitmapFont::removeAllFonts();
        TextureCache::getInstance().removeAllTextures();
        SceneManager::getInstance().reset();
        Assets::getInstance().setRootFolder(".");
        Assets::getInstance().setSearchPaths({});
    }

    // Lays out text and checks the glyphs run left to right inside the label's box.
    static Layout layOut(const std::string& text, const std::string& fnt) {
        Layout layout;
        BitmapFontLabel* label = BitmapFontLabel::create(text, fnt);
        EXPECT_NE(label, nullptr) << fnt;
        if (label == nullptr)
            return layout;
        layout.width = label->getContentSize().width;
        layout.height = label->getContentSize().height;
        layout.glyphs = label->getPlacedGlyphs().size();
        float previousLeft = -1e9f;
        for (const auto& glyph : label->getPlacedGlyphs()) {
            const Rect& r = glyph.rect;
            EXPECT_GT(r.origin.x, previousLeft) << text << " in " << fnt;
            previousLeft = r.origin.x;
            EXPECT_GE(r.origin.x, -1.0f) << text << " in " << fnt;
            EXPECT_LE(r.origin.x + r.size.width, layout.width + 1.0f) << text << " in " << fnt;
            EXPECT_GT(r.size.height, 0.0f);
        }
        return layout;
    }

    static std::size_t visibleCharacters(const std::string& text) {
        std::size_t count = 0;
        for (char c : text) // UTF-8: continuation bytes are no characters of their own
            count += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    }

    LogSink previousSink;
    std::vector<std::string> logLines;
};

TEST_F(AssetFontsTest, BothFontsLoadInBothFoldersWithEveryPrintableCharacter) {
    for (const Folder& folder : folders) {
        useFolder(folder);
        for (const FontCase& font : fonts) {
            SCOPED_TRACE(std::string(folder.name) + "/" + font.fnt);
            BitmapFont* loaded = BitmapFont::getOrLoad(font.fnt);
            ASSERT_NE(loaded, nullptr);
            EXPECT_NEAR(loaded->getLineHeight() / folder.contentScale, font.designLineHeight, 0.5f);
            EXPECT_GT(loaded->getBase(), 0);
            EXPECT_LE(loaded->getBase(), loaded->getLineHeight());
            // The accented letters have a page of their own, so the first stays as it was.
            EXPECT_EQ(loaded->getPageCount(), 2u);
            EXPECT_NE(loaded->getPageTexture(0), nullptr);
            EXPECT_NE(loaded->getPageTexture(1), nullptr);
            for (std::uint32_t c = 32; c <= 126; ++c)
                EXPECT_NE(loaded->findGlyph(c), nullptr) << "character " << c;
            // Every letter of Latin-1, for children's names in Dutch, Spanish and English.
            for (std::uint32_t c = 0xC0; c <= 0xFF; ++c) {
                if (c != 0xD7 && c != 0xF7) {
                    EXPECT_NE(loaded->findGlyph(c), nullptr) << "character " << c;
                }
            }
        }
    }
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(AssetFontsTest, GameTextsLayOutAlikeInHdAndSd) {
    for (const FontCase& font : fonts) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(font.fnt) + ": " + text);
            Layout byFolder[2];
            for (int i = 0; i < 2; ++i) {
                useFolder(folders[i]);
                byFolder[i] = layOut(text, font.fnt);
                EXPECT_EQ(byFolder[i].glyphs, visibleCharacters(text)) << folders[i].name;
                EXPECT_NEAR(byFolder[i].height, font.designLineHeight, 0.5f) << folders[i].name;
                EXPECT_GT(byFolder[i].width, byFolder[i].height) << folders[i].name;
            }
            // The same text takes the same room on large and small screens; only the outline
            // at the ends may round differently.
            EXPECT_NEAR(byFolder[0].width, byFolder[1].width, 3.0f);
        }
    }
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(AssetFontsTest, KeypadEntryFitsTheNumberField) {
    // The keypad shows its number in ravie70 on "keynumber.png", 200 design units wide.
    for (const Folder& folder : folders) {
        useFolder(folder);
        const Layout entry = layOut("10005", "ravie70.fnt");
        EXPECT_LT(entry.width, 190.0f) << folder.name;
        EXPECT_LT(entry.height, 44.0f) << folder.name;
    }
}

} // namespace
