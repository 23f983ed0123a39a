/*
 * Shows a long list of rows with cells for just those in view. reloadData adds the data source's
 * row heights up into rowStarts, which the layout, stepping and tap lookups search by bisection.
 * Drags, wheel notches, row and page steps and setContentOffset end in scrollBy, which clamps
 * scrollFromTop, moves the container and swaps cells between cellsUsed and cellsFree. Distances
 * run down from the content's top while node coordinates run up, so code converts with
 * contentHeight(). No rows appear until reloadData is called.
 */
#include "engine/scene/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/ScrollListener.h"
#include "engine/core/TouchListener.h"
#include "engine/render/DrawList.h"
#include "engine/scene/TableViewDataSource.h"
#include "engine/scene/TableViewDelegate.h"

namespace engine {

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    TableView* table = new (std::nothrow) TableView();
    if (table == nullptr) {
        return nullptr;
    }
    if (!table->initWithViewSize(dataSource, viewSize)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool TableView::initWithViewSize(TableViewDataSource* source, Size viewSize) {
    dataSource = source;
    setAnchorPoint({0, 0});
    setContentSize(viewSize);
    container = Node::create();
    TouchListener* listener = TouchListener::create();
    if (container == nullptr || listener == nullptr) {
        return false;
    }
    addChild(container);
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch*) { touching = dragging = false; };
    addTouchListener(listener);
    ScrollListener* wheel = ScrollListener::create();
    if (wheel == nullptr) {
        return false;
    }
    wheel->onScroll = [this](const ScrollEvent& event) {
        return isVisible() && isRunning() && scrollByNotches(event.notches);
    };
    addScrollListener(wheel);
    placeContainer();
    return true;
}

TableView::~TableView() {
    // The listener outlives this node only if someone else holds it; make it harmless then.
    for (TouchListener* listener : getTouchListeners()) {
        listener->onTouchBegan = nullptr;
        listener->onTouchMoved = nullptr;
        listener->onTouchEnded = nullptr;
        listener->onTouchCancelled = nullptr;
    }
    for (ScrollListener* wheel : getScrollListeners()) {
        wheel->onScroll = nullptr;
    }
}

void TableView::reloadData() {
    // The old cells go first: their indices belong to the old data, and once free they can be
    // dequeued for the new rows.
    while (!cellsUsed.empty()) {
        moveCellToFreeList(cellsUsed.back());
    }
    rowCount = 0;
    rowStarts.assign(1, 0.0f);
    if (dataSource != nullptr) {
        const ssize_t count = dataSource->numberOfCellsInTableView(this);
        rowCount = count > 0 ? static_cast<std::size_t>(count) : 0;
        rowStarts.reserve(rowCount + 1);
        for (std::size_t i = 0; i < rowCount; ++i) {
            const Size size = dataSource->tableCellSizeForIndex(this, static_cast<ssize_t>(i));
            // Each entry is a running sum, so heights 40, 60 and 50 give 0, 40, 100, 150. Negative
            // heights count as 0, which keeps the list ascending as the binary searches need.
            rowStarts.push_back(rowStarts.back() + std::max(0.0f, size.height));
        }
    }
    container->setContentSize({getViewSize().width, contentHeight()});
    // Shrunken content may end above the old position: with a view of 300 and a new height of 400,
    // a scroll of 500 becomes 100. The two calls below read the result.
    scrollFromTop = std::clamp(scrollFromTop, 0.0f, maxScrollFromTop());
    placeContainer();
    refreshVisibleCells();
}

// The cell comes back without an index but otherwise as it was last filled, so the data source has
// to fill it anew.
TableViewCell* TableView::dequeueCell() {
    if (cellsFree.empty()) {
        return nullptr;
    }
    const std::size_t last = cellsFree.size() - 1;
    TableViewCell* cell = cellsFree.at(last);
    // The caller gets the cell autoreleased, as a new one would be.
    cell->retain();
    cell->autorelease();
    cellsFree.erase(last);
    return cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    for (TableViewCell* cell : cellsUsed) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

float TableView::maxScrollFromTop() const {
    return std::max(0.0f, contentHeight() - getViewSize().height);
}

Vec2 TableView::getContentOffset() const {
    return container->getPosition();
}

// Inverts placeContainer and ignores offset.x. With a view of 100 and content of 200, an offset of
// -50 gives -50 - (100 - 200) = 50 scrolled.
void TableView::setContentOffset(Vec2 offset) {
    const float wanted = offset.y - (getViewSize().height - contentHeight());
    scrollBy(wanted - scrollFromTop);
}

Vec2 TableView::getMinContainerOffset() const {
    return {0, getViewSize().height - contentHeight()};
}

Vec2 TableView::getMaxContainerOffset() const {
    return {0, getViewSize().height - contentHeight() + maxScrollFromTop()};
}

// The delegate is called last, when container and cells already match the new position, and not at
// all when the clamp leaves nothing to move.
bool TableView::scrollBy(float dy) {
    const float scrolled = std::clamp(scrollFromTop + dy, 0.0f, maxScrollFromTop());
    if (scrolled == scrollFromTop) {
        return false;
    }
    scrollFromTop = scrolled;
    placeContainer();
    refreshVisibleCells();
    if (delegate != nullptr) {
        delegate->scrollViewDidScroll(this);
    }
    return true;
}

// With rows of 40, going down from 50 gives 80 and going up gives 40. From 40 or 40.3, going up
// gives 0, since the tolerance treats both as standing at row 1's top.
float TableView::nextRowTop(float from, bool down) const {
    // Within this of a row's top counts as at it.
    constexpr float NEAR = 0.5f;
    if (down) {
        auto next = std::upper_bound(rowStarts.begin(), rowStarts.end(), from + NEAR);
        return next != rowStarts.end() ? *next : contentHeight();
    }
    auto above = std::lower_bound(rowStarts.begin(), rowStarts.end(), from - NEAR);
    return above != rowStarts.begin() ? *(above - 1) : 0.0f;
}

// Steps are added up first and scrolled once, so the delegate hears of one move however many rows
// are asked for.
bool TableView::scrollByRows(int rows) {
    float target = scrollFromTop;
    for (int i = 0; i < std::abs(rows); ++i) {
        target = std::clamp(nextRowTop(target, rows > 0), 0.0f, maxScrollFromTop());
    }
    return scrollBy(target - scrollFromTop);
}

bool TableView::scrollByPages(int pages) {
    return scrollBy(static_cast<float>(pages) * getViewSize().height);
}

// The finite check matters because NaN passes through std::clamp and would stay in scrollFromTop.
bool TableView::scrollByNotches(float notches) {
    return std::isfinite(notches) && scrollBy(notches * WHEEL_NOTCH);
}

void TableView::placeContainer() {
    // Scrolled by zero the content's top meets the view's top, also when the content is shorter.
    container->setPosition(0, getViewSize().height - contentHeight() + scrollFromTop);
}

void TableView::refreshVisibleCells() {
    // Before the first reload rowStarts is empty, and begin() + 1 below would be invalid.
    if (rowCount == 0) {
        return;
    }
    // With rows of 40, a view of 100 and a scroll of 50, the span is 50 to 150: row 1 is the first
    // to end past 50, row 3 the last to start before 150. A row that merely touches an edge stays
    // out.
    const float top = scrollFromTop;
    const float bottom = scrollFromTop + getViewSize().height;
    // First row whose bottom lies below the view's top; last row whose top lies above its bottom.
    auto firstEnd = std::upper_bound(rowStarts.begin() + 1, rowStarts.end(), top);
    const ssize_t first = firstEnd - (rowStarts.begin() + 1);
    auto lastStart = std::lower_bound(rowStarts.begin(), rowStarts.end() - 1, bottom);
    const ssize_t last = (lastStart - rowStarts.begin()) - 1;

    // Leaving cells are freed before new rows are filled, so the data source can dequeue them at
    // once. Walking backwards keeps i valid while moveCellToFreeList erases from cellsUsed.
    for (std::size_t i = cellsUsed.size(); i-- > 0;) {
        TableViewCell* cell = cellsUsed[i];
        if (cell->getIdx() < first || cell->getIdx() > last) {
            moveCellToFreeList(cell);
        }
    }
    for (ssize_t idx = first; idx <= last; ++idx) {
        if (cellAtIndex(idx) == nullptr) {
            showCellAtIndex(idx);
        }
    }
}

void TableView::showCellAtIndex(ssize_t idx) {
    if (dataSource == nullptr) {
        return;
    }
    TableViewCell* cell = dataSource->tableCellAtIndex(this, idx);
    if (cell == nullptr) {
        logWarning("TableView: the data source gave no cell for row %zd", idx);
        return;
    }
    const std::size_t row = static_cast<std::size_t>(idx);
    cell->setIdx(idx);
    cell->setAnchorPoint({0, 0});
    // A cell is placed by its bottom edge: in content 200 high with rows of 40, row 1 ends 80 from
    // the top and sits at y 120.
    cell->setPosition(0, contentHeight() - rowStarts[row + 1]);
    if (cell->getParent() == nullptr) {
        container->addChild(cell);
    }
    auto place =
        std::lower_bound(cellsUsed.begin(), cellsUsed.end(), idx,
                         [](const TableViewCell* c, ssize_t i) { return c->getIdx() < i; });
    cellsUsed.insert(place, cell);
}

// The cell must be in cellsUsed, as erasing the end iterator is undefined.
void TableView::moveCellToFreeList(TableViewCell* cell) {
    cellsUsed.erase(std::find(cellsUsed.begin(), cellsUsed.end(), cell));
    // Retained by the free list before the container lets go of it.
    cellsFree.pushBack(cell);
    if (cell->getParent() == container) {
        container->removeChild(cell);
    }
    cell->reset();
}

ssize_t TableView::rowAtDistanceFromTop(float distance) const {
    if (rowCount == 0 || distance < 0 || distance >= contentHeight()) {
        return -1;
    }
    // A distance on a boundary belongs to the row below it: with rows of 40, a distance of 40
    // gives row 1.
    auto end = std::upper_bound(rowStarts.begin() + 1, rowStarts.end(), distance);
    return end - (rowStarts.begin() + 1);
}

bool TableView::isInView(Vec2 localPoint) const {
    const Size size = getViewSize();
    return Rect{0, 0, size.width, size.height}.containsPoint(localPoint);
}

bool TableView::onTouchBegan(Touch* touch) {
    if (touching || !isVisible() || !isRunning()) {
        return false;
    }
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!isInView(local)) {
        return false;
    }
    touching = true;
    dragging = false;
    touchStart = local;
    lastDragPoint = local;
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    if (!touching) {
        return;
    }
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!dragging) {
        const Vec2 moved = local - touchStart;
        // Sideways movement counts too, so a move of (7, 0) rules out a tap though it scrolls
        // nothing.
        dragging = std::hypot(moved.x, moved.y) >= TAP_SLOP;
    }
    // On the first pass lastDragPoint still equals touchStart, so a finger that is 8 up by then
    // scrolls by 8.
    if (dragging) {
        // The content follows the finger, the movement before the drag began included.
        const float dy = local.y - lastDragPoint.y;
        lastDragPoint = local;
        scrollBy(dy);
    }
}

void TableView::onTouchEnded(Touch* touch) {
    if (!touching) {
        return;
    }
    const bool wasTap = !dragging;
    touching = dragging = false;
    if (wasTap) {
        tapAt(touch->getLocation());
    }
}

void TableView::tapAt(Vec2 worldPoint) {
    if (delegate == nullptr || !isInView(convertToNodeSpace(worldPoint))) {
        return;
    }
    // With a view of 100, content of 200 and a scroll of 50, the container is at y -50. A tap at
    // view height 80 is at 130 in the content, 70 from its top, which is row 1 when rows are 40
    // high. A row of -1 matches no shown cell.
    const Vec2 inContent = container->convertToNodeSpace(worldPoint);
    const ssize_t row = rowAtDistanceFromTop(contentHeight() - inContent.y);
    if (TableViewCell* cell = cellAtIndex(row)) {
        delegate->tableCellTouched(this, cell);
    }
}

// Clips the children to the view, since rows at the edges can reach past it; afterChildren must
// pop what is pushed here.
void TableView::beforeChildren(DrawList& list, const AffineTransform& world) const {
    const Size size = getViewSize();
    list.pushClip(world.applyToRect({0, 0, size.width, size.height}));
}

void TableView::afterChildren(DrawList& list, const AffineTransform&) const {
    list.popClip();
}

} // namespace engine
