/*
 * Creates autoreleased cells that carry no row index yet.
 */
#include "engine/scene/TableViewCell.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return createAutoreleased<TableViewCell>();
}

} // namespace engine
