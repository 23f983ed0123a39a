/*
 * Places padded images by trying each open page's freed slots, then its skyline, and counts the
 * images on each page. place() raises that count and release() lowers it; at zero the page is
 * reset, dropping its freed list and skyline together. The reset happens in place, so page numbers
 * held in other slots stay valid.
 */
#include "engine/render/AtlasPacker.h"

#include <algorithm>

namespace engine {

PixelArea AtlasPacker::Slot::image() const {
    return {area.x + PADDING, area.y + PADDING, area.width - 2 * PADDING,
            area.height - 2 * PADDING};
}

bool AtlasPacker::fits(int width, int height) {
    // This is 524288 pixels: 1024x512 still fits, 1024x513 does not.
    constexpr int LARGEST_AREA = PAGE_SIDE * PAGE_SIDE / 8;
    // The sides are checked first, so their product cannot overflow.
    return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
           width * height <= LARGEST_AREA;
}

std::optional<AtlasPacker::Slot> AtlasPacker::place(int width, int height) {
    if (!fits(width, height)) {
        return std::nullopt;
    }
    const int paddedWidth = width + 2 * PADDING, paddedHeight = height + 2 * PADDING;
    Slot slot;
    for (slot.page = 0; slot.page < pages.size(); ++slot.page) {
        Page& page = pages[slot.page];
        if (page.open && (takeFreedSlot(page, paddedWidth, paddedHeight, slot.area) ||
                          page.skyline.place(paddedWidth, paddedHeight, slot.area))) {
            ++page.images;
            return slot;
        }
    }
    // openPage() may grow the vector and move its pages, so the reference is taken only
    // afterwards.
    slot.page = openPage();
    Page& page = pages[slot.page];
    if (!page.skyline.place(paddedWidth, paddedHeight, slot.area)) {
        page = Page{}; // not for an image that fits; no empty page is left open
        return std::nullopt;
    }
    ++page.images;
    return slot;
}

// The smallest freed slot that takes it; what is left beside and above stays free.
bool AtlasPacker::takeFreedSlot(Page& page, int width, int height, PixelArea& slot) {
    const auto area = [](const PixelArea& a) { return a.width * a.height; };
    auto best = page.freed.end();
    for (auto it = page.freed.begin(); it != page.freed.end(); ++it) {
        if (it->width >= width && it->height >= height &&
            (best == page.freed.end() || area(*it) < area(*best))) {
            best = it;
        }
    }
    if (best == page.freed.end()) {
        return false;
    }
    // Copied first, because erasing invalidates the iterator and the pushes below may reallocate.
    const PixelArea found = *best;
    page.freed.erase(best);
    slot = {found.x, found.y, width, height};
    // The two leftovers do not overlap: a 60x30 request in a 100x50 slot leaves 40x30 beside it
    // and 100x20 above.
    if (found.width > width) {
        page.freed.push_back({found.x + width, found.y, found.width - width, height});
    }
    if (found.height > height) {
        page.freed.push_back({found.x, found.y + height, found.width, found.height - height});
    }
    return true;
}

std::size_t AtlasPacker::openPage() {
    auto closed = std::find_if(pages.begin(), pages.end(), [](const Page& p) { return !p.open; });
    if (closed == pages.end()) {
        closed = pages.emplace(pages.end());
    }
    Page& page = *closed; // as new: closing a page empties it
    page.open = true;
    page.skyline.reset(PAGE_SIDE);
    // The white block goes in first and is not counted as an image, so it does not keep a page
    // open.
    page.skyline.place(WHITE_BLOCK_SIDE, WHITE_BLOCK_SIDE, page.whiteBlock);
    return static_cast<std::size_t>(closed - pages.begin());
}

bool AtlasPacker::release(const Slot& slot) {
    if (!isPageOpen(slot.page)) {
        return false;
    }
    Page& page = pages[slot.page];
    // The padded area goes back, as takeFreedSlot() compares padded sizes. A second release of the
    // same slot would offer its area twice and lower the count again.
    page.freed.push_back(slot.area);
    if (--page.images > 0) {
        return false;
    }
    page = Page{};
    return true;
}

int AtlasPacker::getOpenPageCount() const {
    return static_cast<int>(
        std::count_if(pages.begin(), pages.end(), [](const Page& page) { return page.open; }));
}

PixelArea AtlasPacker::getWhiteBlock(std::size_t page) const {
    return isPageOpen(page) ? pages[page].whiteBlock : PixelArea{};
}

} // namespace engine
