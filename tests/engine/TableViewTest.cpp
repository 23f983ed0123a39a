/*
 * Runs a TableView in a real scene and drives it through the touch and scroll dispatchers, as a
 * player's input would. Rows is both data source and delegate: it hands out tagged cells and
 * counts how many were created, reused, touched and scrolled. The tests compare rows, screen
 * positions and counts with values worked out from a view 380 high and rows 62 high. Ten rows make
 * 620 units of content, so the list can scroll by at most 240.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/core/ScrollDispatcher.h"
#include "engine/core/ScrollListener.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableView.h"
#include "engine/scene/TableViewDataSource.h"
#include "engine/scene/TableViewDelegate.h"

using namespace engine;

namespace {

constexpr float ROW_HEIGHT = 62;
// The bottom and top edges of the view on screen, 380 apart, which is the height the table is
// created with. The y axis points up, so row 0 lies just below VIEW_TOP.
constexpr float VIEW_BOTTOM = 60;
constexpr float VIEW_TOP = 440;

// Rows of equal height; each cell is tagged with the row it was last filled for.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, ssize_t) override { return {320, ROW_HEIGHT}; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        // Asks for a cell no longer in use before creating one, so created stays at the largest
        // number of cells needed at once.
        TableViewCell* cell = table->dequeueCell();
        if (cell != nullptr) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++created;
        }
        // A reused cell still carries the tag of its former row. Setting it on every fill lets
        // shownRows detect a cell that was moved to another index without being refilled.
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
    }
    void scrollViewDidScroll(TableView*) override { ++scrolls; }
    void scrollViewDidZoom(TableView*) override {}

    ssize_t count = 10;
    int created = 0;
    int reused = 0;
    int scrolls = 0;
    std::vector<ssize_t> touched;
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        scene->addChild(layer);
        table = TableView::create(&rows, {320, 380});
        ASSERT_NE(table, nullptr);
        table->setDirection(TableView::Direction::Vertical);
        table->setPosition(0, VIEW_BOTTOM);
        table->setDelegate(&rows);
        table->setVerticalFillOrder(TableView::VerticalFillOrder::TopDown);
        layer->addChild(table, 10);
        // Behind the table: it hears only the touches the table does not swallow.
        TouchListener* background = TouchListener::create();
        background->onTouchBegan = [this](Touch*) {
            ++touchesBehind;
            // Returning false counts the touch without claiming it.
            return false;
        };
        layer->addTouchListener(background);
        SceneManager::getInstance().runWithScene(scene);
    }
    void TearDown() override {
        TouchDispatcher::getInstance().reset();
        SceneManager::getInstance().reset();
    }

    // Presses at a point, moves in small steps to another and lifts the finger there. With no
    // view set the dispatcher takes points in design units.
    static void drag(Vec2 from, Vec2 to, int steps = 30) {
        TouchDispatcher& touches = TouchDispatcher::getInstance();
        touches.touchBegan(1, from);
        // The last step has f = 1 and lands exactly on the target, so lifting the finger there
        // adds no movement.
        for (int i = 1; i <= steps; ++i) {
            const float f = static_cast<float>(i) / steps;
            touches.touchMoved(1, from + (to - from) * f);
        }
        touches.touchEnded(1, to);
    }

    // Press, one small move and lift. A wobble of a few units must still count as a tap.
    static void tap(Vec2 where, Vec2 wobble = {0, 0}) {
        TouchDispatcher& touches = TouchDispatcher::getInstance();
        touches.touchBegan(2, where);
        touches.touchMoved(2, where + wobble);
        touches.touchEnded(2, where + wobble);
    }

    // Cells on show, by row, as the container holds them.
    std::vector<ssize_t> shownRows() const {
        std::vector<ssize_t> shown;
        for (Node* child : table->getContainer()->getChildren()) {
            auto* cell = static_cast<TableViewCell*>(child);
            EXPECT_EQ(cell->getTag(), cell->getIdx()) << "a cell shows the row of its index";
            EXPECT_EQ(table->cellAtIndex(cell->getIdx()), cell);
            shown.push_back(cell->getIdx());
        }
        // The container's order need not follow the rows once cells are reused, so the result is
        // sorted before it is compared.
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // The top edge of a row's cell on screen.
    float topOnScreen(ssize_t row) const {
        TableViewCell* cell = table->cellAtIndex(row);
        return cell != nullptr ? cell->convertToWorldSpace({0, ROW_HEIGHT}).y : -1;
    }

    // Both ends are included: range(0, 6) has seven rows.
    static std::vector<ssize_t> range(ssize_t first, ssize_t last) {
        std::vector<ssize_t> all;
        for (ssize_t i = first; i <= last; ++i) {
            all.push_back(i);
        }
        return all;
    }

    Rows rows;
    TableView* table = nullptr;
    int touchesBehind = 0;
};

TEST_F(TableViewTest, FirstRowAtTheTopAndOnlyTheVisibleRowsHaveCells) {
    table->reloadData();
    EXPECT_EQ(shownRows(), range(0, 6)) << "380 units show rows 0 to 6 (the last in part)";
    EXPECT_FLOAT_EQ(topOnScreen(0), VIEW_TOP);
    // Six whole rows take 372 of the 380 units. Row 6 starts at 68 on screen and shows its upper 8
    // units above the bottom edge at 60.
    EXPECT_FLOAT_EQ(topOnScreen(6), VIEW_TOP - 6 * ROW_HEIGHT);
    EXPECT_EQ(table->cellAtIndex(7), nullptr);
    EXPECT_EQ(table->dequeueCell(), nullptr) << "every cell is in use";
    EXPECT_EQ(rows.created, 7);
}

TEST_F(TableViewTest, DraggingToTheEndAndBackClampsAndReusesCells) {
    table->reloadData();
    // The finger moves 370 units but the content stops at 240. Row 3 covers 186 to 248 and is
    // still partly in view, so rows 3 to 9 have cells.
    drag({160, 100}, {160, 470}); // further than the content can go
    EXPECT_EQ(shownRows(), range(3, 9));
    EXPECT_FLOAT_EQ(table->cellAtIndex(9)->convertToWorldSpace({0, 0}).y, VIEW_BOTTOM)
        << "held at the end";
    EXPECT_GT(rows.scrolls, 0);

    drag({160, 400}, {160, 0});
    EXPECT_EQ(shownRows(), range(0, 6));
    EXPECT_FLOAT_EQ(topOnScreen(0), VIEW_TOP) << "held at the start";
    // A view of 380 can touch eight rows while it is between two ends: scrolled by 60, it shows
    // the last 2 units of row 0 and the first 6 of row 7.
    EXPECT_LE(rows.created, 8) << "never more cells than rows in view at once";
    // Seven fills at the start, rows 7 to 9 on the way down and rows 2 to 0 on the way back.
    EXPECT_EQ(rows.created + rows.reused, 7 + 3 + 3) << "each row coming into view is filled once";
}

TEST_F(TableViewTest, ContentFollowsTheFingerOnceItMovedFarEnough) {
    table->reloadData();
    drag({160, 200}, {160, 300});
    // Row 1 is measured because row 0 has left the view after 100 units and has no cell. The
    // content has moved the full 100, so the distance covered before scrolling began is not lost.
    EXPECT_FLOAT_EQ(topOnScreen(1), VIEW_TOP - ROW_HEIGHT + 100);
    EXPECT_TRUE(rows.touched.empty()) << "a drag is no tap";

    drag({160, 200}, {160, 205}, 1); // under the tap slop: no scrolling, a tap
    EXPECT_FLOAT_EQ(topOnScreen(1), VIEW_TOP - ROW_HEIGHT + 100);
    EXPECT_EQ(rows.touched.size(), 1u);
}

TEST_F(TableViewTest, TapReportsTheRowUnderTheFinger) {
    table->reloadData();
    // Two and a half rows below the top edge is the middle of row 2.
    tap({160, VIEW_TOP - 2.5f * ROW_HEIGHT});
    tap({40, VIEW_TOP - 0.5f * ROW_HEIGHT}, {3, -3});
    ASSERT_EQ(rows.touched, (std::vector<ssize_t>{2, 0}));

    drag({160, 100}, {160, 200}); // scrolled 100 down the list
    tap({160, VIEW_TOP - 2.5f * ROW_HEIGHT});
    // The same point on screen is now 100 + 155 = 255 units into the content, and row 4 covers 248
    // to 310.
    EXPECT_EQ(rows.touched.back(), 4);

    EXPECT_EQ(touchesBehind, 0) << "touches in the view are the table's alone";

    tap({160, VIEW_BOTTOM - 5}); // below the view
    // The tap below the view adds no row to the three already reported and reaches the listener
    // behind instead.
    EXPECT_EQ(rows.touched.size(), 3u);
    EXPECT_EQ(touchesBehind, 1);
}

TEST_F(TableViewTest, ShortContentKeepsRowZeroAtTheTopAndDoesNotScroll) {
    // Three rows take 186 of the 380 units, so there is nothing to scroll in either direction.
    rows.count = 3;
    table->reloadData();
    EXPECT_EQ(shownRows(), range(0, 2));
    drag({160, 100}, {160, 300});
    drag({160, 300}, {160, 100});
    EXPECT_FLOAT_EQ(topOnScreen(0), VIEW_TOP);
    EXPECT_EQ(rows.scrolls, 0);
}

TEST_F(TableViewTest, EmptyTableShowsNothingThenFillsFromTheTopOnReload) {
    rows.count = 0;
    table->reloadData();
    EXPECT_TRUE(shownRows().empty());
    // Without rows, touches inside the view must neither select anything nor ask for a cell.
    drag({160, 100}, {160, 300});
    tap({160, 300});
    EXPECT_TRUE(rows.touched.empty());
    EXPECT_EQ(rows.created, 0);

    // The results screen is first filled empty, then with the level's exercises.
    rows.count = 10;
    table->reloadData();
    EXPECT_EQ(shownRows(), range(0, 6));
    EXPECT_FLOAT_EQ(topOnScreen(0), VIEW_TOP);
}

TEST_F(TableViewTest, ReloadRefillsEveryShownRowFromReusedCells) {
    table->reloadData();
    // Scrolls off the top, so the reload has a position to give up: four rows take 248 units and
    // fit the view whole.
    drag({160, 100}, {160, 150});
    const int createdBefore = rows.created;
    rows.count = 4; // fewer rows: the list is back at its top
    table->reloadData();
    EXPECT_EQ(shownRows(), range(0, 3));
    EXPECT_FLOAT_EQ(topOnScreen(0), VIEW_TOP);
    EXPECT_EQ(rows.created, createdBefore) << "the old cells serve again";
}

// Rows, pages and wheel notches move the content as a drag would, never past either end.
TEST_F(TableViewTest, RowsPagesAndTheWheelScrollWithinTheBounds) {
    table->reloadData();
    ScrollDispatcher& wheel = ScrollDispatcher::getInstance();
    // Each step starts where the one before it stopped, so their order matters. A notch is 40
    // units, as in 124 to 84. A row step goes to the next row edge, not a fixed distance: from 84
    // down to 124, from 22 up to 0, and from the end at 240 up to 186, the top of row 3.
    const struct {
        const char* what;
        std::function<bool()> step;
        float scrolled; // 620 of content in a view of 380: 0 to 240
    } steps[] = {
        {"a row down", [&] { return table->scrollByRows(1); }, 62},
        {"another", [&] { return table->scrollByRows(1); }, 124},
        {"a notch back", [&] { return wheel.scroll(-1); }, 84},
        {"a row down from between rows", [&] { return table->scrollByRows(1); }, 124},
        {"a row up", [&] { return table->scrollByRows(-1); }, 62},
        {"a notch back", [&] { return wheel.scroll(-1); }, 22},
        {"a row up from between rows", [&] { return table->scrollByRows(-1); }, 0},
        {"a row up at the top", [&] { return table->scrollByRows(-1); }, 0},
        {"a notch back at the top", [&] { return wheel.scroll(-0.5f); }, 0},
        {"a page down", [&] { return table->scrollByPages(1); }, 240},
        {"a row down at the end", [&] { return table->scrollByRows(1); }, 240},
        {"a notch on at the end", [&] { return wheel.scroll(3); }, 240},
        {"a row up from the end", [&] { return table->scrollByRows(-1); }, 186},
        {"a page up", [&] { return table->scrollByPages(-1); }, 0},
        {"two and a half notches", [&] { return wheel.scroll(2.5f); }, 100},
    };
    float before = 0;
    int scrolls = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Calling the step is what scrolls the table, so this line has to come before the position
        // is read. A step stopped at an end must return false.
        EXPECT_EQ(step.step(), step.scrolled != before) << "says whether it moved";
        EXPECT_FLOAT_EQ(table->getScrollFromTop(), step.scrolled);
        // A step that moves must give exactly one delegate call, and one that is held at an end
        // gives none.
        scrolls += step.scrolled != before ? 1 : 0;
        EXPECT_EQ(rows.scrolls, scrolls) << "the delegate hears each move, as of a drag";
        before = step.scrolled;
    }
    // From 100 a page would go past the end, so the view stops at 240.
    table->scrollByPages(1);
    EXPECT_EQ(shownRows(), (std::vector<ssize_t>{3, 4, 5, 6, 7, 8, 9})) << "the last rows";
}

TEST_F(TableViewTest, AWheelTurnTheTableCannotUseGoesToTheListenersBehind) {
    table->reloadData();
    int behind = 0;
    ScrollListener* listener = ScrollListener::create();
    listener->onScroll = [&behind](const ScrollEvent&) {
        ++behind;
        // The listener claims the turn, so scroll returns true whether the table or the listener
        // took it. The counter tells the two apart.
        return true;
    };
    table->getParent()->addScrollListener(listener);
    ScrollDispatcher& wheel = ScrollDispatcher::getInstance();
    EXPECT_TRUE(wheel.scroll(1));
    EXPECT_EQ(behind, 0);
    table->setVisible(false);
    EXPECT_TRUE(wheel.scroll(1));
    EXPECT_EQ(behind, 1) << "a hidden table takes no turn";
    table->setVisible(true);
    rows.count = 3;
    // The 186 units of three rows fit the view, so the earlier scroll position falls back to 0 and
    // the table passes the turn on.
    table->reloadData();
    EXPECT_TRUE(wheel.scroll(1));
    EXPECT_EQ(behind, 2) << "short content does not scroll";
    EXPECT_EQ(table->getScrollFromTop(), 0);
}

} // namespace
