/*
 * Checks that the font loader reads a good text font file exactly and refuses a bad one with a
 * single log line. Tests load fixture files through getOrLoad, which caches by file, or hand bytes
 * straight to createFromData to try altered copies of the good file. The fixture collects log
 * output in lines, which the failure tests count and search. Since fonts and textures live in
 * process-wide caches, TearDown empties both and restores the log sink, so that no test sees
 * another's fonts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/scene/BitmapFont.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

// Binary mode keeps line endings and high bytes as they are. A file that cannot be opened gives an
// empty string, so a caller that relies on the content has to check for that.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink writes into this fixture's lines, so it must not outlive the fixture; TearDown
        // swaps it out.
        previousSink = setLogSink(
            [this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
        Assets::getInstance().setRootFolder(TEST_FIXTURES_DIR);
        Assets::getInstance().setSearchPaths({});
    }
    void TearDown() override {
        BitmapFont::removeAllFonts();
        SceneManager::getInstance().reset();
        TextureCache::getInstance().removeAllTextures();
        Assets::getInstance().setRootFolder(".");
        setLogSink(std::move(previousSink));
    }

    LogSink previousSink;
    std::vector<std::string> lines;
};

TEST_F(BitmapFontTest, ReadsMetricsGlyphsKerningAndPage) {
    BitmapFont* font = BitmapFont::getOrLoad("test.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(font->getLineHeight(), 16);
    EXPECT_EQ(font->getBase(), 13);
    EXPECT_EQ(font->getGlyphCount(), 6u);
    ASSERT_EQ(font->getPageCount(), 1u);

    const BitmapGlyph* a = font->findGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->height, 12);
    EXPECT_EQ(a->xoffset, 1);
    EXPECT_EQ(a->yoffset, 2);
    EXPECT_EQ(a->xadvance, 11);
    const BitmapGlyph* v = font->findGlyph('V');
    ASSERT_NE(v, nullptr);
    // V lies on the page after A (10 wide) and B (8 wide), hence x = 18.
    EXPECT_EQ(v->x, 18);
    EXPECT_NE(font->findGlyph(0xE9), nullptr) << "characters beyond ASCII are kept by code point";
    EXPECT_EQ(font->findGlyph('Z'), nullptr);

    EXPECT_EQ(font->getKerning('A', 'V'), -2);
    EXPECT_EQ(font->getKerning('V', 'A'), 0) << "pairs are ordered";

    Texture* page = font->getPageTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPixelsWide(), 64);
    EXPECT_EQ(page->getPixelsHigh(), 32);
    // An index past the last page gives null.
    EXPECT_EQ(font->getPageTexture(1), nullptr);
}

TEST_F(BitmapFontTest, ParsesOncePerFileAndSharesThePageWithTheTextureCache) {
    BitmapFont* first = BitmapFont::getOrLoad("test.fnt");
    BitmapFont* second = BitmapFont::getOrLoad("test.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(BitmapFont::cachedFontCount(), 1u);
    // Adding the page image again returns the font's own texture, and the size of 1 below shows
    // that no second copy was made.
    EXPECT_EQ(TextureCache::getInstance().addImage("test.png"), first->getPageTexture(0));
    EXPECT_EQ(TextureCache::getInstance().size(), 1u);
}

TEST_F(BitmapFontTest, AcceptsWindowsLineEndingsAndIgnoresUnknownKeysAndLines) {
    std::string text = readFixture("test.fnt");
    std::string windows;
    for (char c : text) {
        // Each line feed becomes a carriage return and line feed, so a parser that kept the return
        // as part of a line's last value would fail here.
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    windows += "futureline some=thing\r\n";
    // The unknown key goes in front of lineHeight and its quoted value holds a space. Splitting at
    // every space without regard to quotes would cut the value in two; the known key after it must
    // still be read.
    windows.insert(windows.find("lineHeight"), "newkey=\"a b\" ");
    BitmapFont* font = BitmapFont::createFromData("windows.fnt", windows);
    // A null font does not prove that a line was logged, so the message checks before it indexes.
    ASSERT_NE(font, nullptr) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(font->getLineHeight(), 16);
    EXPECT_EQ(font->getGlyphCount(), 6u);
    EXPECT_EQ(font->getKerning('A', 'V'), -2);
}

TEST_F(BitmapFontTest, SkipsAUtf8ByteOrderMarkAtTheStart) {
    const std::string text = readFixture("test.fnt");
    // The second variant ends only its first line with a carriage return and line feed, so the
    // mark is tried in front of both kinds of first line.
    for (const std::string& variant : {text, std::string(text).insert(text.find('\n'), "\r")}) {
        BitmapFont* font = BitmapFont::createFromData("bom.fnt", "\xEF\xBB\xBF" + variant);
        ASSERT_NE(font, nullptr) << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(font->getLineHeight(), 16);
        EXPECT_EQ(font->getGlyphCount(), 6u);
        EXPECT_EQ(font->getKerning('A', 'V'), -2);
    }
    // Only a whole mark is skipped: a cut one is garbage before the first tag.
    EXPECT_EQ(BitmapFont::createFromData("half.fnt", "\xEF\xBB" + text), nullptr);
    // A mark with nothing after it leaves no font data, so it is refused as well.
    EXPECT_EQ(BitmapFont::createFromData("only.fnt", "\xEF\xBB\xBF"), nullptr);
}

struct BrokenFont {
    const char* file;
    const char* reason; // part of the log line that tells which check refused the file
};

class BrokenFontTest : public BitmapFontTest, public ::testing::WithParamInterface<BrokenFont> {};

TEST_P(BrokenFontTest, GivesNothingWithOneLineNamingTheFile) {
    const BrokenFont& broken = GetParam();
    EXPECT_EQ(BitmapFont::getOrLoad(broken.file), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(broken.file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(broken.reason), std::string::npos) << lines[0];
    // A refused file leaves no entry in the cache.
    EXPECT_EQ(BitmapFont::cachedFontCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenFontTest,
    ::testing::Values(
        BrokenFont{"empty.fnt", "empty"}, BrokenFont{"truncated.fnt", "line 8"},
        BrokenFont{"garbage.fnt", "not a text font file"}, BrokenFont{"nocommon.fnt", "no common"},
        BrokenFont{"lineheight0.fnt", "lineHeight=0"}, BrokenFont{"outside.fnt", "outside page 0"},
        BrokenFont{"overflow.fnt", "outside page 0"}, BrokenFont{"bignumber.fnt", "out of range"},
        BrokenFont{"escape.fnt", "refused"}, BrokenFont{"nopage.fnt", "absent.png"},
        BrokenFont{"pageid.fnt", "page id 1 out of range"},
        BrokenFont{"hugecount.fnt", "count=70000 out of range"},
        BrokenFont{"absent.fnt", "not found"}, BrokenFont{"../fixtures/test.fnt", "refused"},
        BrokenFont{"hd/test.fnt", "refused"}),
    [](const ::testing::TestParamInfo<BrokenFont>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter's name, so other
        // characters are replaced: "../fixtures/test.fnt" becomes "___fixtures_test_fnt". The
        // names have to stay distinct after that.
        std::string name;
        for (const char* c = info.param.file; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for negative char values.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST_F(BitmapFontTest, APageThatIsNoPngIsReportedOnceByTheTextureCache) {
    EXPECT_EQ(BitmapFont::getOrLoad("badpage.fnt"), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // The one line names the image and not the font file, so the font loader must not add a
    // message of its own.
    EXPECT_NE(lines[0].find("garbage.png"), std::string::npos) << lines[0];
}

// Any bytes at all give a font or nothing with exactly one log line, never a crash or
// undefined behaviour (the sanitizer build checks the latter).
TEST_F(BitmapFontTest, SurvivesEveryPrefixAndRandomMutationsOfAGoodFile) {
    const std::string good = readFixture("test.fnt");
    // An empty fixture would leave nothing to cut or mutate, and the test would pass without
    // testing much.
    ASSERT_FALSE(good.empty());
    // A failing ASSERT inside the lambda only leaves the lambda, which is why both loops also test
    // HasFatalFailure.
    auto expectFontOrOneLine = [this](const std::string& bytes) {
        // Lines are counted per input, so those of the previous one have to go first.
        lines.clear();
        BitmapFont* font = BitmapFont::createFromData("fuzz.fnt", bytes);
        if (font == nullptr) {
            ASSERT_EQ(lines.size(), 1u) << "input: " << bytes;
        } else {
            ASSERT_GT(font->getLineHeight(), 0);
            ASSERT_EQ(font->getPageCount(), 1u);
        }
        // Frees the font of this input; otherwise the fonts of thousands of rounds would pile up
        // until the test ends.
        AutoreleasePool::getInstance().clear();
    };
    // The upper bound is inclusive, so both the empty input and the complete file are tried.
    for (std::size_t length = 0; length <= good.size() && !HasFatalFailure(); ++length) {
        expectFontOrOneLine(good.substr(0, length));
    }
    // The fixed seed gives the same inputs in every run, so a failure can be repeated.
    std::mt19937 random(20240613);
    // Separators, quotes, digits and bytes outside plain text, which are likelier to reach the
    // parser's edge cases than evenly drawn bytes.
    const std::string interesting = "=\" \n\r\t-0123456789x/.\x01\x80\xff";
    for (int round = 0; round < 3000 && !HasFatalFailure(); ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size, which lets an insertion append at the end. Erasing
            // and overwriting need an existing byte, so they skip that position.
            const std::size_t at = random() % (bytes.size() + 1);
            // About half of the characters come from the list above, the rest can be any byte
            // value.
            const char c = random() % 2 ? interesting[random() % interesting.size()]
                                        : static_cast<char>(random());
            switch (random() % 3) {
            case 0:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            case 1:
                if (at < bytes.size()) {
                    // Removes 1 to 8 bytes; erase stops at the end of the string if fewer are
                    // left.
                    bytes.erase(at, 1 + random() % 8);
                }
                break;
            default:
                if (at < bytes.size()) {
                    bytes[at] = c;
                }
            }
        }
        expectFontOrOneLine(bytes);
    }
}

} // namespace
