#pragma once

#include <QtGlobal>

namespace crv415 {

// What the system counts of a process of this user's and of all it started. The platform's
// part lives in processusage_<platform>.cpp.

// The resident memory, in bytes: what it has in memory, not the address space it reserved (a
// module built with AddressSanitizer reserves terabytes). -1 when it cannot be read.
qint64 ResidentBytes(qint64 processId);

// How long its threads have been ready to run while other programs had the processors, in
// nanoseconds, since they started: the time a call on a busy machine loses through no fault of
// its own. 0 where the platform does not count it.
qint64 QueuedNanoseconds(qint64 processId);

} // namespace crv415
