#pragma once

namespace engine {

class TableView;
class TableViewCell;

// Told about taps and scrolling. The table view does not own its delegate.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void scrollViewDidScroll(TableView* table) = 0;
    // Table views do not zoom; kept for delegates that share code with zooming views.
    virtual void scrollViewDidZoom(TableView* table) = 0;
};

} // namespace engine
