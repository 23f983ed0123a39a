#pragma once

#include <sys/types.h>

#include "engine/scene/Node.h"

namespace engine {

// One row of a table view. The table view places it and sets its index; the data source fills
// it. A cell that scrolls out of view waits in the table view's free list until it is reused.
class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    static TableViewCell* create();
    const char* getTypeName() const override { return "TableViewCell"; }

    ssize_t getIdx() const { return idx; }
    void setIdx(ssize_t index) { idx = index; }
    // Back to no index, as when the cell goes to the free list.
    void reset() { idx = INVALID_INDEX; }

private:
    ssize_t idx = INVALID_INDEX;
};

} // namespace engine
