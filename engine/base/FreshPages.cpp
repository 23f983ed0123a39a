#include "engine/base/FreshPages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace engine::FreshPages {

void populate(void* start, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t PAGE = 4096;
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + PAGE - 1) & ~(PAGE - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(PAGE - 1);
    if (to > from) {
        // An older kernel refuses the advice: the pages then come one fault at a time.
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
#else
    (void)start;
    (void)size;
#endif
}

} // namespace engine::FreshPages
