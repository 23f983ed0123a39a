/*
 * Lets the level selection be used from a keyboard. keyDown sorts the keys: page keys turn the
 * page, arrow keys move a focus frame over the tiles, and Enter taps the focused tile. Page turns
 * and choices are not carried out here but sent to the selection as a touch at the tile or arrow,
 * so they take the same path as a finger. The focused level is not stored; it is worked out each
 * time from the frame's target and the current page. The methods return true when the key was
 * used.
 */
#include "game/LevelSelectionKeys.h"

#include <algorithm>

#include "engine/base/Array.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/FocusFrame.h"
#include "game/KeyTap.h"
#include "game/LevelCatalogue.h"
#include "game/RekenApp.h"
#include "game/RekenSelectLevel.h"
#include "game/Status.h"

namespace {

constexpr int LEVELS = LevelCatalogue::LEVEL_COUNT;
constexpr int TILES_PER_PAGE = LevelCatalogue::TILES_PER_PAGE;
constexpr int COLUMNS = LevelCatalogue::TILE_COLUMNS;
constexpr int PAGES = LevelCatalogue::PAGE_COUNT;

// Levels 1 to 9 are on page 1 and level 10 starts page 2.
int pageOf(int level) {
    return (level - 1) / TILES_PER_PAGE + 1;
}

int unlockLevel() {
    Status* status = RekenApp::currentStatus();
    // Without a status only level 1 counts as unlocked.
    return status != nullptr ? status->getUnlockLevel() : 1;
}

// The highest unlocked level of a page, or 0 when the whole page is locked.
int defaultLevel(int page) {
    // With 12 levels unlocked, page 1 gives 9, page 2 gives 12, and page 3 gives 0 because 12 lies
    // before its first level, 19.
    const int last = std::min(unlockLevel(), page * TILES_PER_PAGE);
    return last >= (page - 1) * TILES_PER_PAGE + 1 ? last : 0;
}

} // namespace

engine::Node* LevelSelectionKeys::tile(int level) const {
    engine::Array* tiles = selection.getLevelsArray();
    // Level 1 sits at index 0. The bounds are tested before the cast and the subtraction, which
    // would turn a level below 1 into a huge index.
    if (tiles == nullptr || level < 1 || static_cast<std::size_t>(level) > tiles->count()) {
        return nullptr;
    }
    return dynamic_cast<engine::Node*>(tiles->objectAtIndex(static_cast<std::size_t>(level - 1)));
}

int LevelSelectionKeys::focusedLevel() const {
    const engine::FocusFrame* frame = engine::FocusFrame::find(&selection);
    if (frame == nullptr || !frame->isShowing()) {
        return 0;
    }
    for (int level = 1; level <= LEVELS; ++level) {
        if (tile(level) == frame->getTarget()) {
            // A frame left on a tile of another page counts as no focus, so the next arrow key or
            // Enter starts afresh on the page in view.
            return pageOf(level) == selection.getHuidigePagina() ? level : 0;
        }
    }
    return 0;
}

void LevelSelectionKeys::focus(int level) {
    engine::Node* target = tile(level);
    engine::FocusFrame* frame =
        target != nullptr ? engine::FocusFrame::obtain(&selection) : nullptr;
    if (frame != nullptr) {
        frame->follow(target);
    }
}

bool LevelSelectionKeys::keyDown(const engine::KeyEvent& key) {
    const int page = selection.getHuidigePagina();
    // The steps below calculate with the page number, so one outside the range is refused first.
    if (page < 1 || page > PAGES) {
        return false;
    }
    const int level = focusedLevel();
    if (key.is(engine::KeyEvent::PAGE_UP) || key.is(engine::KeyEvent::PAGE_DOWN)) {
        return turnPage(key.is(engine::KeyEvent::PAGE_DOWN));
    }
    const struct {
        const char* name;
        Move move;
    } moves[] = {{engine::KeyEvent::UP, Move::Up},
                 {engine::KeyEvent::DOWN, Move::Down},
                 {engine::KeyEvent::LEFT, Move::Left},
                 {engine::KeyEvent::RIGHT, Move::Right}};
    const auto move = std::find_if(std::begin(moves), std::end(moves),
                                   [&](const auto& entry) { return key.is(entry.name); });
    if (move == std::end(moves) && !key.isEnter()) {
        return false;
    }
    // Enter expects the touch to hit tile index level - 1, as indexes start at 0.
    if (level != 0) {
        return move != std::end(moves) ? moveOverLevels(move->move, level)
                                       : tap(tile(level), level - 1);
    }
    // The first key on a page shows where the focus starts.
    const int start = defaultLevel(page);
    // On a fully locked page the arrow keys and Enter are left unused; the page keys were already
    // handled above.
    if (start == 0) {
        return false;
    }
    focus(start);
    return true;
}

bool LevelSelectionKeys::moveOverLevels(Move move, int level) {
    // The place within the page, from 0: level 14 has slot 4, so row 1 and column 1. A target of 0
    // means there is nowhere to go. Left from level 13 gives 13 - 9 + 2 = 6, the end of the same
    // row a page back, and Right from 6 gives 6 + 9 - 2 = 13 again.
    const int slot = (level - 1) % TILES_PER_PAGE;
    const int row = slot / COLUMNS;
    const int column = slot % COLUMNS;
    const int page = pageOf(level);
    int target = 0;
    if (move == Move::Up && row > 0) {
        target = level - COLUMNS;
    } else if (move == Move::Down && row < COLUMNS - 1) {
        target = level + COLUMNS;
    } else if (move == Move::Left) {
        // From the first column to the last one of the page before, on the same row.
        target = column > 0 ? level - 1 : (page > 1 ? level - TILES_PER_PAGE + COLUMNS - 1 : 0);
    } else if (move == Move::Right) {
        target = column < COLUMNS - 1 ? level + 1
                                      : (page < PAGES ? level + TILES_PER_PAGE - COLUMNS + 1 : 0);
    }
    // Locked tiles are passed over: as far as the last unlocked one.
    target = std::min(target, unlockLevel());
    // With 12 levels unlocked, Down from 11 aims at 14 and lands on 12, while Right from 12 stays
    // put and leaves the key unused.
    if (target < 1 || target == level) {
        return false;
    }
    // The page is compared after the cap, so a target pulled back onto this page taps no arrow.
    // Otherwise the page must really have turned before the focus moves, or the frame would follow
    // a tile that is not in view.
    if (pageOf(target) != page &&
        (!tapArrow(target > level) || selection.getHuidigePagina() != pageOf(target))) {
        return false;
    }
    focus(target);
    return true;
}

bool LevelSelectionKeys::turnPage(bool forward) {
    const int before = selection.getHuidigePagina();
    const int level = focusedLevel();
    if (!tapArrow(forward)) {
        return false;
    }
    const int page = selection.getHuidigePagina();
    // The arrow was tapped, so the key counts as used even when the page stayed the same or there
    // was no focus to carry over.
    if (page == before || level == 0) {
        return true;
    }
    // The focus keeps its place in the grid when the new page has an unlocked tile there.
    const int same =
        std::min((page - 1) * TILES_PER_PAGE + (level - 1) % TILES_PER_PAGE + 1, unlockLevel());
    // Going forward from level 5 aims at 14. With 12 unlocked it becomes 12, still on page 2, and
    // gets the focus; with 9 unlocked it falls back to page 1, so the frame loses its target
    // instead.
    if (pageOf(same) == page) {
        focus(same);
    } else if (engine::FocusFrame* frame = engine::FocusFrame::find(&selection)) {
        frame->follow(nullptr);
    }
    return true;
}

bool LevelSelectionKeys::tapArrow(bool forward) {
    engine::Array* arrows = selection.getControlsArray();
    // The previous arrow is at index 0 and the next arrow at 1.
    const std::size_t arrow = forward ? 1 : 0;
    if (arrows == nullptr || arrows->count() <= arrow) {
        return false;
    }
    return tap(dynamic_cast<engine::Node*>(arrows->objectAtIndex(arrow)),
               forward ? RekenSelectLevel::INDEX_NEXT : RekenSelectLevel::INDEX_PREVIOUS);
}

// A touch where the node is on screen, as a finger gives it, when the node is what it hits.
bool LevelSelectionKeys::tap(engine::Node* node, int expectedIndex) {
    if (node == nullptr) {
        return false;
    }
    const engine::Vec2 point = KeyTap::pointOn(node);
    // The selection's own hit test must agree first. The point may have been moved to the screen's
    // edge, where it can miss the node, and then no touch is sent.
    if (selection.geefTegelIndex(point) != expectedIndex) {
        return false;
    }
    engine::Touch touch(KeyTap::TOUCH_ID, point);
    // The touch is a local that ends with this method, so the selection must not keep the pointer.
    // No move or end follows it.
    selection.onTouchBegan(&touch);
    return true;
}
