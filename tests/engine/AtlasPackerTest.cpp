// Where the atlas packer puts images: no GL, only the arithmetic of pages and slots.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "engine/render/AtlasPacker.h"

namespace engine {
// Areas in failure messages.
void PrintTo(const PixelArea& a, std::ostream* out) {
    *out << "{" << a.x << "," << a.y << " " << a.width << "x" << a.height << "}";
}
} // namespace engine

namespace {

using engine::AtlasPacker;
using engine::PixelArea;
using Slot = AtlasPacker::Slot;

constexpr int SIDE = AtlasPacker::PAGE_SIDE;
constexpr int PAD = AtlasPacker::PADDING;

bool overlap(const PixelArea& a, const PixelArea& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The slot of an image that must fit; a failed check leaves an empty slot behind.
Slot place(AtlasPacker& packer, int width, int height) {
    const std::optional<Slot> slot = packer.place(width, height);
    EXPECT_TRUE(slot.has_value()) << width << " x " << height;
    return slot.value_or(Slot{});
}

TEST(AtlasPackerTest, ImagesGetPaddedSlotsThatNeverOverlapOnTheirPage) {
    // Assorted sizes, enough to fill more than one page.
    AtlasPacker packer;
    std::vector<Slot> slots;
    for (int i = 0; i < 300; ++i) {
        const int width = 1 + i * 37 % 251, height = 1 + i * 53 % 199;
        const Slot slot = place(packer, width, height);
        EXPECT_EQ(slot.image(), (PixelArea{slot.area.x + PAD, slot.area.y + PAD, width, height}));
        EXPECT_EQ(slot.area.width, width + 2 * PAD);
        EXPECT_EQ(slot.area.height, height + 2 * PAD);
        slots.push_back(slot);
    }
    ASSERT_GE(packer.getOpenPageCount(), 2);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const PixelArea& a = slots[i].area;
        SCOPED_TRACE(i);
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= SIDE && a.y + a.height <= SIDE);
        EXPECT_FALSE(overlap(a, packer.getWhiteBlock(slots[i].page)));
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(slots[i].page == slots[j].page && overlap(a, slots[j].area)) << j;
        }
    }
}

TEST(AtlasPackerTest, PacksEachImageAsLowAndThenAsFarLeftAsItRests) {
    struct Step {
        const char* what;
        int width, height;
        PixelArea area;
    };
    const int block = AtlasPacker::WHITE_BLOCK_SIDE;
    const Step steps[] = {
        {"on the floor beside the white block", 10, 10, {block, 0, 14, 14}},
        {"beside it", 20, 1, {18, 0, 24, 5}},
        {"beside that", 10, 10, {42, 0, 14, 14}},
        {"filling half the floor", 992, 10, {56, 0, 996, 14}},
        {"filling the floor", 992, 10, {1052, 0, 996, 14}},
        {"into the dip, the lowest place", 20, 1, {18, 5, 24, 5}},
        {"wider than the dip: 14 high everywhere, so leftmost", 21, 1, {0, 14, 25, 5}},
    };
    AtlasPacker packer;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(place(packer, step.width, step.height).area, step.area);
    }
    EXPECT_EQ(packer.getWhiteBlock(0), (PixelArea{0, 0, block, block}));
}

TEST(AtlasPackerTest, ReleasedSlotsAreReusedSmallestFirstAndTheirRestStaysFree) {
    AtlasPacker packer;
    const Slot large = place(packer, 30, 30);
    const Slot small = place(packer, 10, 10);
    const Slot same = place(packer, 10, 10);
    packer.release(same);
    EXPECT_EQ(place(packer, 10, 10).area, same.area);

    packer.release(large);
    packer.release(small);
    // Both freed slots take an 8 x 8 image: the smaller one does.
    EXPECT_EQ(place(packer, 8, 8).area, (PixelArea{small.area.x, small.area.y, 12, 12}));
    // 24 x 24 of the large slot's 34 x 34 used; a 10 x 10 strip beside it is the smallest left.
    const PixelArea at = large.area;
    EXPECT_EQ(place(packer, 20, 20).area, (PixelArea{at.x, at.y, 24, 24}));
    EXPECT_EQ(place(packer, 6, 6).area, (PixelArea{at.x + 24, at.y, 10, 10}));
    EXPECT_EQ(place(packer, 30, 6).area, (PixelArea{at.x, at.y + 24, 34, 10}));
    // Larger than anything freed: a new place, clear of the reused ones.
    const Slot bigger = place(packer, 40, 40);
    EXPECT_FALSE(overlap(bigger.area, at));
    EXPECT_EQ(packer.getOpenPageCount(), 1);
}

TEST(AtlasPackerTest, FullPageOverflowsIntoTheNextAndEmptiedPagesClose) {
    // Two of these fit side by side and four above each other, up to the page's top edge: eight
    // to a page.
    AtlasPacker packer;
    std::vector<Slot> first;
    for (int i = 0; i < 8; ++i) {
        first.push_back(place(packer, 1000, 508));
        EXPECT_EQ(first.back().page, 0u);
    }
    const Slot ninth = place(packer, 1000, 508);
    EXPECT_EQ(ninth.page, 1u);
    EXPECT_EQ(ninth.area, first[0].area);
    EXPECT_EQ(packer.getOpenPageCount(), 2);

    // The first page closes with its last image, while the second stays open.
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(packer.release(first[static_cast<std::size_t>(i)]));
    }
    EXPECT_TRUE(packer.isPageOpen(0));
    EXPECT_TRUE(packer.release(first[7]));
    EXPECT_FALSE(packer.isPageOpen(0));
    EXPECT_EQ(packer.getOpenPageCount(), 1);
    EXPECT_EQ(packer.getWhiteBlock(0), PixelArea{});

    // The second page fills up; the next page opens as number 0 again, empty as new.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(place(packer, 1000, 508).page, 1u);
    }
    const Slot reopened = place(packer, 1000, 508);
    EXPECT_EQ(reopened.page, 0u);
    EXPECT_EQ(reopened.area, first[0].area);
    EXPECT_EQ(packer.getOpenPageCount(), 2);
}

TEST(AtlasPackerTest, RefusesImagesTooLargeForTheAtlasOrEmpty) {
    struct Case {
        const char* what;
        int width, height;
        bool fits;
    };
    constexpr int MAX = AtlasPacker::MAX_SIDE;
    const Case cases[] = {
        {"the smallest", 1, 1, true},
        {"an eighth of a page, wide", MAX, MAX / 2, true},
        {"an eighth of a page, tall", MAX / 2, MAX, true},
        {"more than an eighth", MAX, MAX / 2 + 1, false},
        {"too wide", MAX + 1, 1, false},
        {"too tall", 1, MAX + 1, false},
        {"no width", 0, 10, false},
        {"no height", 10, 0, false},
        {"a negative side", -4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtlasPacker packer;
        EXPECT_EQ(AtlasPacker::fits(c.width, c.height), c.fits);
        EXPECT_EQ(packer.place(c.width, c.height).has_value(), c.fits);
        EXPECT_EQ(packer.getOpenPageCount(), c.fits ? 1 : 0);
    }
}

} // namespace
