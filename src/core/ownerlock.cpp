/*
 * Tries the lock once without waiting; a stale time of 0 keeps QLockFile from judging a lock by
 * its age.
 */
#include "core/ownerlock.h"

namespace crv415 {

std::unique_ptr<QLockFile> TakeOwnerLock(const QString &path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        return nullptr;
    }
    return lock;
}

} // namespace crv415
