#pragma once

#include <cstddef>

namespace engine::FreshPages {

// Maps every page of a large buffer not yet written in one call, where the system can: cheaper
// than a page fault at each first write (a decoded picture is hundreds of pages). Changes no
// byte; elsewhere it does nothing.
void populate(void* start, std::size_t size);

} // namespace engine::FreshPages
