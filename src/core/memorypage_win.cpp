/*
 * Takes the page size from GetSystemInfo on the first call and keeps it for later ones.
 */
#include "core/memorypage.h"

#include <windows.h>

namespace crv415 {

std::uintptr_t MemoryPageSize() {
    static const std::uintptr_t size = [] {
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        return static_cast<std::uintptr_t>(system.dwPageSize);
    }();
    return size;
}

} // namespace crv415
