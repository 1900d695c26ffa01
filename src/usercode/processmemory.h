#pragma once

#include <QtGlobal>

namespace crv415 {

// The resident memory of a process of this user's and of all it started, in bytes: what it has in
// memory, not the address space it reserved (a module built with AddressSanitizer reserves
// terabytes). -1 when it cannot be read. The platform's part lives in processmemory_<platform>.cpp.
qint64 ResidentBytes(qint64 processId);

} // namespace crv415
