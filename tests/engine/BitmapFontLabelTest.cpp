/*
 * Checks how a bitmap font label turns text into placed glyph rectangles, a content size, draw
 * quads and log lines. The fixture reads assets from the test fixtures folder and collects log
 * output in lines, so a test can check geometry and messages together. Tests make a label, read
 * its layout or draw it into a DrawList, and compare with numbers worked out from the font's
 * metrics. Layout waits until it is needed, so a test that expects a log line first has to read
 * the label's geometry or draw it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/SceneDump.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/BitmapFontLabel.h"
#include "engine/services/Assets.h"
#include "engine/services/Texture.h"
#include "engine/services/TextureCache.h"

using namespace engine;

namespace {

// The fixture font "test.fnt" (line height 16, page 64 x 32 pixels), in its pixels:
//   'A': xoffset 1, yoffset 2, 10 x 12, advance 11, page region (0, 0)
//   'B': xoffset 0, yoffset 2,  8 x 12, advance 9
//   'V': xoffset 0, yoffset 2, 11 x 12, advance 10; kerning A then V: -2
//   ' ': advance 5, nothing drawn
class BitmapFontLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this, so TearDown has to put the previous one back before the fixture
        // is destroyed.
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

    // The label is not owned by the caller: a test that empties the autorelease pool has to retain
    // it first.
    BitmapFontLabel* makeLabel(const std::string& text,
                               TextAlignment alignment = TextAlignment::Left,
                               float maxLineWidth = 0) {
        BitmapFontLabel* label = BitmapFontLabel::create(text, "test.fnt", maxLineWidth, alignment);
        // ASSERT_NE returns without a value and cannot be used in a function that returns a
        // pointer, so callers assert again before they use the label.
        EXPECT_NE(label, nullptr);
        return label;
    }

    // Rectangles are relative to the label's bottom left with y upwards. On a single line 'A' gets
    // y = 16 - 2 - 12 = 2: line height less yoffset less glyph height.
    static std::vector<Rect> rects(const BitmapFontLabel* label) {
        std::vector<Rect> result;
        for (const auto& glyph : label->getPlacedGlyphs()) {
            result.push_back(glyph.rect);
        }
        return result;
    }

    LogSink previousSink;
    std::vector<std::string> lines;
};

TEST_F(BitmapFontLabelTest, LaysOutOneLineFromOffsetsAndAdvances) {
    BitmapFontLabel* label = makeLabel("A B");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getTypeName(), "BitmapFontLabel");
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getString(), "A B");
    // A at pen 0, the space advances 5 and draws nothing, B at pen 16.
    EXPECT_EQ(rects(label), (std::vector<Rect>{{1, 2, 10, 12}, {16, 2, 8, 12}}));
    // The width is the final pen position: 11 for A, 5 for the space and 9 for B give 25.
    EXPECT_EQ(label->getContentSize(), Size(25, 16));
    EXPECT_EQ(label->getLineCount(), 1u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(BitmapFontLabelTest, KerningMovesTheNextCharacterAndTheWidthCoversItsRightEdge) {
    BitmapFontLabel* label = makeLabel("AV");
    ASSERT_NE(label, nullptr);
    // V is placed at 11 - 2 = 9, the advance of A less the kerning.
    EXPECT_EQ(rects(label), (std::vector<Rect>{{1, 2, 10, 12}, {9, 2, 11, 12}}));
    // The pen ends at 19, the V reaches 20.
    EXPECT_EQ(label->getContentSize(), Size(20, 16));
}

struct AlignmentCase {
    TextAlignment alignment;
    // Expected x of the second line's A, including its xoffset of 1: 1 + 0, 1 + 4.5 or 1 + 9.
    float secondLineX;
};

class BitmapFontLabelAlignmentTest : public BitmapFontLabelTest,
                                     public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(BitmapFontLabelAlignmentTest, AlignsLinesWithinTheWidestOne) {
    BitmapFontLabel* label = makeLabel("AB\nA", GetParam().alignment);
    ASSERT_NE(label, nullptr);
    // The first line (20 wide) is the widest and stays put; the second (11 wide) moves by 0,
    // half or all of the 9 to spare. Line tops are at 32 and 16.
    const float x = GetParam().secondLineX;
    // The first line's glyphs have y = 32 - 2 - 12 = 18, the second line's y = 16 - 2 - 12 = 2.
    EXPECT_EQ(rects(label), (std::vector<Rect>{{1, 18, 10, 12}, {11, 18, 8, 12}, {x, 2, 10, 12}}));
    EXPECT_EQ(label->getContentSize(), Size(20, 32));
    EXPECT_EQ(label->getLineCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Alignments, BitmapFontLabelAlignmentTest,
                         ::testing::Values(AlignmentCase{TextAlignment::Left, 1},
                                           AlignmentCase{TextAlignment::Center, 5.5f},
                                           AlignmentCase{TextAlignment::Right, 10}));

TEST_F(BitmapFontLabelTest, SizesAreInDesignUnitsUnderContentScaleFactorTwo) {
    // The factor has to be set before the label is made, because a text is laid out at the scale
    // it was given under.
    SceneManager::getInstance().setContentScaleFactor(2);
    BitmapFontLabel* label = makeLabel("AB\nA");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(10, 16));
    // Each value is the pixel layout divided by 2, so A's offset of 1 becomes 0.5 and its y of 18
    // becomes 9.
    EXPECT_EQ(rects(label), (std::vector<Rect>{{0.5f, 9, 5, 6}, {5.5f, 9, 4, 6}, {0.5f, 1, 5, 6}}));
}

TEST_F(BitmapFontLabelTest, EmptyLinesCountTowardsTheHeight) {
    BitmapFontLabel* label = makeLabel("");
    ASSERT_NE(label, nullptr);
    // An empty text still counts as one line of 16.
    EXPECT_EQ(label->getContentSize(), Size(0, 16));
    label->setString("A\n\n");
    // Both line breaks open a new line, including the last one with nothing after it. That makes 3
    // x 16 = 48 high, with A at 48 - 2 - 12 = 34.
    EXPECT_EQ(label->getLineCount(), 3u);
    EXPECT_EQ(label->getContentSize(), Size(11, 48));
    EXPECT_EQ(rects(label), (std::vector<Rect>{{1, 34, 10, 12}}));
}

TEST_F(BitmapFontLabelTest, WrapsAtTheLastSpaceOrInsideAWordTooLongForTheWidth) {
    for (const char* text : {"AB AB", "ABAB"}) {
        SCOPED_TRACE(text);
        // At 25 wide both texts break after the first "AB", which is 20 wide. In "AB AB" the break
        // falls at the space; in "ABAB" there is none, and a third glyph would reach 20 + 11 = 31,
        // so the word itself is cut.
        BitmapFontLabel* label = makeLabel(text, TextAlignment::Left, 25);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getLineCount(), 2u);
        EXPECT_EQ(
            rects(label),
            (std::vector<Rect>{{1, 18, 10, 12}, {11, 18, 8, 12}, {1, 2, 10, 12}, {11, 2, 8, 12}}));
        // The width is 20 and not 25, so the space at the break adds nothing to its line.
        EXPECT_EQ(label->getContentSize(), Size(20, 32));
    }
    // Unbroken, the text is 20 + 5 + 20 = 45 wide, which fits into 46.
    BitmapFontLabel* roomy = makeLabel("AB AB", TextAlignment::Left, 46);
    ASSERT_NE(roomy, nullptr);
    EXPECT_EQ(roomy->getLineCount(), 1u);
}

TEST_F(BitmapFontLabelTest, SkipsAMissingCharacterAndLogsItOncePerFont) {
    BitmapFontLabel* label = makeLabel("A?B");
    ASSERT_NE(label, nullptr);
    // The missing character takes no room: B starts at 11, right after A's advance. Reading the
    // rectangles also forces the layout that writes the log line checked next.
    EXPECT_EQ(rects(label), (std::vector<Rect>{{1, 2, 10, 12}, {11, 2, 8, 12}}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("test.fnt"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("U+003F"), std::string::npos) << lines[0];

    label->setString("??");
    BitmapFontLabel* other = makeLabel("B?");
    ASSERT_NE(other, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        // The text differs from the previous one in every frame, so the shortcut for an unchanged
        // string cannot hide a repeated message.
        label->setString(frame % 2 ? "?A" : "A?");
        DrawList list;
        label->visit(list, AffineTransform());
    }
    EXPECT_EQ(lines.size(), 1u) << lines.back();
}

TEST_F(BitmapFontLabelTest, DecodesUtf8AndKeepsStrayBytesAsThemselves) {
    // The bytes C3 A9 are the UTF-8 form of U+00E9, which the font has, so two glyphs are expected
    // and nothing is logged.
    BitmapFontLabel* label = makeLabel("A\xC3\xA9");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->getPlacedGlyphs().size(), 2u);
    EXPECT_EQ(label->getPlacedGlyphs()[1].rect, Rect(11, 2, 8, 14));
    EXPECT_TRUE(lines.empty());

    // A lead byte without its continuation byte is taken as the code point of its own value,
    // U+00C3. The font lacks it, so one glyph remains and the message names that code point.
    label->setString("A\xC3");
    EXPECT_EQ(label->getPlacedGlyphs().size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("U+00C3"), std::string::npos) << lines[0];
}

TEST_F(BitmapFontLabelTest, DrawsOneQuadPerVisibleGlyphWithItsRegionAndTheLabelColour) {
    BitmapFontLabel* label = makeLabel("A B");
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 50);
    label->setColor({10, 20, 30});
    label->setOpacity(128);
    DrawList list;
    label->visit(list, AffineTransform());
    ASSERT_EQ(list.quads().size(), 2u);

    const DrawQuad& a = list.quads()[0];
    // Anchored at its centre: the content (25 x 16) starts at (100 - 12.5, 50 - 8).
    EXPECT_EQ(a.corners[0], Vec2(88.5f, 44));
    // Corner 0 is the bottom left and corner 3 the top right, so they differ by the glyph's 10 x
    // 12.
    EXPECT_EQ(a.corners[3], Vec2(98.5f, 56));
    EXPECT_EQ(a.texture, label->getFont()->getPageTexture(0));
    EXPECT_FLOAT_EQ(a.u0, 0);
    EXPECT_FLOAT_EQ(a.v0, 0);
    // Texture coordinates are page pixels divided by the page size of 64 x 32, with v counted from
    // the top of the image.
    EXPECT_FLOAT_EQ(a.u1, 10.0f / 64);
    EXPECT_FLOAT_EQ(a.v1, 12.0f / 32);
    EXPECT_EQ(a.color, (Color4B{10, 20, 30, 128}));
    EXPECT_EQ(a.blend, BlendMode::Normal);

    const DrawQuad& b = list.quads()[1];
    EXPECT_FLOAT_EQ(b.u0, 10.0f / 64);
    EXPECT_FLOAT_EQ(b.u1, 18.0f / 64);
    // The content's left edge at 87.5 plus B's pen position of 16.
    EXPECT_EQ(b.corners[0], Vec2(103.5f, 44));
}

TEST_F(BitmapFontLabelTest, SceneDumpsShowTheTextAndTheFont) {
    BitmapFontLabel* label = makeLabel("A \"B\"\n");
    ASSERT_NE(label, nullptr);
    const std::string dump = SceneDump::dumpNode(*label);
    EXPECT_NE(dump.find("\"type\":\"BitmapFontLabel\""), std::string::npos) << dump;
    // The dump is JSON, so the quotes and the line break in the text have to appear escaped.
    EXPECT_NE(dump.find("\"text\":\"A \\\"B\\\"\\n\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"font\":\"test.fnt\""), std::string::npos) << dump;
}

TEST_F(BitmapFontLabelTest, SettingTheSameStringAgainKeepsTheLayout) {
    BitmapFontLabel* label = makeLabel("AB");
    ASSERT_NE(label, nullptr);
    // A new layout would use the new factor, so an unchanged size shows that none was made.
    SceneManager::getInstance().setContentScaleFactor(2);
    label->setString("AB");
    // The size is first read here, after the factor changed, yet it is still the one for factor 1.
    EXPECT_EQ(label->getContentSize(), Size(20, 16));
    label->setString("ABA");
    // A changed text takes the current factor: (11 + 9 + 11) / 2 = 15.5 wide and 16 / 2 = 8 high.
    EXPECT_EQ(label->getContentSize(), Size(15.5f, 8));
}

TEST_F(BitmapFontLabelTest, AMissingFontGivesNothingWithOneLineNamingTheFile) {
    EXPECT_EQ(BitmapFontLabel::create("12", "absent.fnt"), nullptr);
    EXPECT_EQ(BitmapFontLabel::create("12", "garbage.fnt"), nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("absent.fnt"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("garbage.fnt"), std::string::npos) << lines[1];
    // A failed create must not leave an object behind in the pool.
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(BitmapFontLabelTest, LabelsShareTheCachedFontAndKeepItAlive) {
    BitmapFontLabel* first = makeLabel("A");
    BitmapFontLabel* second = makeLabel("B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getFont(), second->getFont());
    // Without this the pool's clear below would destroy the label. With both caches emptied as
    // well, only the label's own hold on the font, and the font's on its page, keeps the texture
    // usable.
    first->retain();
    BitmapFont::removeAllFonts();
    TextureCache::getInstance().removeAllTextures();
    AutoreleasePool::getInstance().clear();
    DrawList list;
    first->visit(list, AffineTransform());
    ASSERT_EQ(list.quads().size(), 1u);
    EXPECT_EQ(list.quads()[0].texture->getPixelsWide(), 64);
    // Balances the retain above.
    first->release();
}

} // namespace

// Labels are made with a placeholder that is replaced at once: only what is shown is laid out.
// The placeholder here has a character the font lacks; had it been laid out, it would be logged.
TEST_F(BitmapFontLabelTest, AReplacedPlaceholderIsNeverLaidOut) {
    BitmapFontLabel* label = makeLabel(std::string(260, '?'));
    ASSERT_NE(label, nullptr);
    label->setString("AB");
    // The streamed lines[0] is evaluated only when the check fails, which means that a line
    // exists.
    EXPECT_TRUE(lines.empty()) << lines[0];
    EXPECT_EQ(label->getContentSize(), Size(20, 16));
    EXPECT_EQ(label->getPlacedGlyphs().size(), 2u);

    // A text that is shown is laid out when first needed, at the scale it was made with.
    BitmapFontLabel* shown = makeLabel("AB?");
    ASSERT_NE(shown, nullptr);
    SceneManager::getInstance().setContentScaleFactor(2);
    // Asking for the bounds causes the first layout. It uses the factor of 1 from the label's
    // creation, and the '?' is logged only now.
    EXPECT_EQ(shown->getBoundingBox().size, Size(20, 16));
    EXPECT_EQ(lines.size(), 1u);
    SceneManager::getInstance().setContentScaleFactor(1);
}
