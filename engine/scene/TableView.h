#pragma once

#include <sys/types.h>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "engine/scene/TableViewCell.h"

namespace engine {

class TableViewDataSource;
class TableViewDelegate;
class Touch;

// A vertically scrolling list of rows. The node's position is the bottom-left corner of the
// view; its content size is the view size. Only rows that are in view have cells, as children
// of an inner container that moves when the player drags; a row that scrolls out hands its
// cell to a free list, from which the data source takes it again through dequeueCell().
//
// Touches: a touch that begins inside the view rectangle is claimed and swallowed, so nothing
// behind the list reacts to scrolling. Moving the finger 7 units or more from where it went
// down makes it a drag (the content follows the finger, held at both ends); a touch that ends
// before that is a tap on the row under it, reported to the delegate.
//
// The wheel (ScrollDispatcher) and the owner's keys move the content as a drag does, held at
// both ends: a wheel notch by WHEEL_NOTCH units, a row step to the next row's top (or back to
// the row's top above), a page by the view's height.
class TableView : public Node {
public:
    enum class Direction { Vertical };
    // Row 0 at the top of the content.
    enum class VerticalFillOrder { TopDown };

    // A movement shorter than this is a tap, longer a drag.
    static constexpr float TAP_SLOP = 7.0f;
    // How far one notch of the wheel scrolls.
    static constexpr float WHEEL_NOTCH = 40.0f;

    static TableView* create(TableViewDataSource* dataSource, Size viewSize);
    bool init() override { return initWithViewSize(nullptr, {0, 0}); }
    bool initWithViewSize(TableViewDataSource* source, Size viewSize);
    ~TableView() override;
    const char* getTypeName() const override { return "TableView"; }

    void setDataSource(TableViewDataSource* source) { dataSource = source; }
    TableViewDataSource* getDataSource() const { return dataSource; }
    void setDelegate(TableViewDelegate* newDelegate) { delegate = newDelegate; }
    TableViewDelegate* getDelegate() const { return delegate; }
    void setDirection(Direction d) { direction = d; }
    Direction getDirection() const { return direction; }
    void setVerticalFillOrder(VerticalFillOrder order) { fillOrder = order; }
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder; }

    Size getViewSize() const { return getContentSize(); }

    // Asks the data source again for the number of rows, their sizes and the visible cells.
    // The distance scrolled from the top is kept as far as the new content allows.
    void reloadData();
    // A free cell for reuse (autoreleased), or nullptr when none is free.
    TableViewCell* dequeueCell();
    // The cell showing a row, or nullptr when that row is not in view.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    ssize_t numberOfCells() const { return static_cast<ssize_t>(rowCount); }

    // The container's position: y grows as the content is scrolled up.
    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset);
    Vec2 getMinContainerOffset() const;
    Vec2 getMaxContainerOffset() const;
    Node* getContainer() const { return container; }

    // Positive towards the end of the content; each returns whether the content moved.
    bool scrollByRows(int rows);
    bool scrollByPages(int pages);
    bool scrollByNotches(float notches);
    // The distance scrolled from the content's top, from 0 to the content's height less the view's.
    float getScrollFromTop() const { return scrollFromTop; }

    void beforeChildren(DrawList& list, const AffineTransform& world) const override;
    void afterChildren(DrawList& list, const AffineTransform& world) const override;

    TableView() = default;

private:
    float contentHeight() const { return rowStarts.empty() ? 0.0f : rowStarts.back(); }
    float maxScrollFromTop() const;
    // Scrolls by a distance (positive moves the content up) and reports a real change.
    bool scrollBy(float dy);
    // The top of the row after (or before) the one at a distance from the content's top.
    float nextRowTop(float from, bool down) const;
    void placeContainer();
    void refreshVisibleCells();
    void showCellAtIndex(ssize_t idx);
    void moveCellToFreeList(TableViewCell* cell);
    // The row covering a distance from the content's top, or -1.
    ssize_t rowAtDistanceFromTop(float distance) const;
    bool isInView(Vec2 localPoint) const;

    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void tapAt(Vec2 worldPoint);

    TableViewDataSource* dataSource = nullptr;
    TableViewDelegate* delegate = nullptr;
    Direction direction = Direction::Vertical;
    VerticalFillOrder fillOrder = VerticalFillOrder::TopDown;
    Node* container = nullptr; // a child of this node

    std::size_t rowCount = 0;
    // rowStarts[i] is the distance of row i's top from the content's top; one extra at the end.
    std::vector<float> rowStarts;
    float scrollFromTop = 0;
    // Shown cells, sorted by index (held as children of the container).
    std::vector<TableViewCell*> cellsUsed;
    RefVector<TableViewCell> cellsFree;

    bool touching = false;
    bool dragging = false;
    Vec2 touchStart;    // node space
    Vec2 lastDragPoint; // node space
};

} // namespace engine
