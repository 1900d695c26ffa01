/*
 * Asks sysconf for the page size once, then returns the kept value.
 */
#include "core/memorypage.h"

#include <unistd.h>

namespace crv415 {

std::uintptr_t MemoryPageSize() {
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

} // namespace crv415
