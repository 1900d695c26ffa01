#include "usercode/failedopens.h"

#include "usercode/moduleguard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace crv415 {

namespace {

// A longer path is counted, not kept (the kernel's limit is 4096).
constexpr size_t kLongestPath = 1024;

struct Noted {
    char path[kLongestPath];
    bool writing;
    int error;
};

// Written by the guarded thread alone, in a call of the module's, and taken by that thread
// between calls. An entry is whole before the count takes it in, so a call abandoned in the
// middle of a note (a timeout) leaves no half-written entry. Taken entries stay, so that a
// path is kept once for the whole process however often the module tries it.
std::array<Noted, FailedOpens::kKept> noted;
int notedCount = 0;
int takenCount = 0;
uint64_t notedMore = 0;
uint64_t takenMore = 0;

// The errors a box gives for what it leaves out or holds read-only.
bool RefusalError(int error) {
    return error == ENOENT || error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

void guard::NoteFailedOpen(const char *path, bool writing, int error) {
    if (state.load(std::memory_order_relaxed) != kInModule || !onGuardedThread ||
        !RefusalError(error) || !path || path[0] != '/') {
        return;
    }
    const size_t length = strnlen(path, kLongestPath);
    for (int entry = 0; entry < notedCount; ++entry) {
        if (noted[static_cast<size_t>(entry)].writing == writing &&
            std::strcmp(noted[static_cast<size_t>(entry)].path, path) == 0) {
            return;
        }
    }
    if (length == kLongestPath || notedCount == FailedOpens::kKept) {
        ++notedMore;
        return;
    }
    Noted &entry = noted[static_cast<size_t>(notedCount)];
    std::memcpy(entry.path, path, length + 1);
    entry.writing = writing;
    entry.error = error;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ++notedCount;
}

FailedOpens TakeFailedOpens() {
    FailedOpens taken;
    for (int entry = takenCount; entry < notedCount; ++entry) {
        const Noted &one = noted[static_cast<size_t>(entry)];
        taken.paths.append(QString::fromLocal8Bit(one.path));
        taken.writing.append(one.writing);
        taken.errors.append(one.error);
    }
    taken.more = notedMore - takenMore;
    takenCount = notedCount;
    takenMore = notedMore;
    return taken;
}

} // namespace crv415
