#pragma once

#include <sys/types.h>

#include "engine/base/Geometry.h"

namespace engine {

class TableView;
class TableViewCell;

// What a table view shows. The table view does not own its data source.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) = 0;
    // The cell for a row, filled for that row: a reused one from table->dequeueCell() or a
    // new autoreleased one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
};

} // namespace engine
