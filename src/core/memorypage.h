#pragma once

#include <cstdint>

namespace crv415 {

// The size of a page of memory, the unit in which the system grants or refuses access
// (memorypage_<platform>.cpp).
std::uintptr_t MemoryPageSize();

} // namespace crv415
