#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/Skyline.h"

namespace engine {

// Decides where images go in atlas pages of PAGE_SIDE square; pure arithmetic, whoever holds
// the pixels puts them there. Each image's slot rings it with PADDING pixels on every side, and
// each page opens with a WHITE_BLOCK_SIDE square reserved for a white block. The open pages are
// tried in order, each first for the smallest freed slot that holds the image, then for the
// lowest room left; when none takes it a page is opened. A page whose last image is released
// closes, and a later page takes its number. Images too large for the atlas (see fits()) are
// refused.
class AtlasPacker {
public:
    static constexpr int PAGE_SIDE = 2048;
    static constexpr int MAX_SIDE = 1024;
    static constexpr int PADDING = 2;
    static constexpr int WHITE_BLOCK_SIDE = 4;

    // Where one image went.
    struct Slot {
        std::size_t page = 0;
        PixelArea area; // with the padding around the image
        // The image's own pixels within the slot.
        PixelArea image() const;
    };

    // True for an image with no side over MAX_SIDE and no more than an eighth of a page.
    static bool fits(int width, int height);

    // A slot for a width x height image, or nothing when it does not fit the atlas.
    std::optional<Slot> place(int width, int height);
    // Frees a slot, once, for later images. True when that was its page's last image: the page is
    // closed and its number free.
    bool release(const Slot& slot);
    // Closes every page.
    void clear() { pages.clear(); }

    bool isPageOpen(std::size_t page) const { return page < pages.size() && pages[page].open; }
    int getOpenPageCount() const;
    // The reserved block of an open page.
    PixelArea getWhiteBlock(std::size_t page) const;

private:
    struct Page {
        bool open = false;
        Skyline skyline;
        std::vector<PixelArea> freed; // slots of released images
        int images = 0;
        PixelArea whiteBlock;
    };

    static bool takeFreedSlot(Page& page, int width, int height, PixelArea& slot);
    std::size_t openPage();

    std::vector<Page> pages;
};

} // namespace engine
