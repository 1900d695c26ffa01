#pragma once

#include <QList>
#include <QStringList>

#include <cstdint>

namespace crv415 {

// The files a module failed to open, noted by the program's own opening functions
// (moduleexports.h) while a guarded call runs in the module, for the report of a check to say
// what the sandbox refused. Only absolute paths, and only the errors a box gives (no such
// file, no permission, a read-only file system); nothing is noted on Windows.
struct FailedOpens {
    // Of the first kKept distinct (path, writing) pairs of the process, in the order they
    // failed, those not taken before.
    QStringList paths;
    // Whether each was opened for writing, and the error (errno) it failed with.
    QList<bool> writing;
    QList<int> errors;
    // Failed opens beyond those kept, repeats of a kept one not counted.
    uint64_t more = 0;

    static constexpr int kKept = 32;

    bool operator==(const FailedOpens &) const = default;
    bool Empty() const { return paths.isEmpty() && more == 0; }
};

// What was noted since the last call.
FailedOpens TakeFailedOpens();

namespace guard {
// Linux: called by the opening functions after a call failed with error (errno, unchanged by this):
// notes path when the guarded thread is in a call of the module's own (not in a service).
// Free of allocation and locks, since it runs in the module's call and a fault may leave it.
void NoteFailedOpen(const char *path, bool writing, int error);
} // namespace guard

} // namespace crv415
