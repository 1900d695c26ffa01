#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace crv415 {

// The lock file at path, taken at once, or null when a running process holds
// it. A lock whose owner has ended is taken however old it is: the age of a
// lock file says nothing about its owner, who may well run for days. Letting a
// taken lock go removes its file.
std::unique_ptr<QLockFile> TakeOwnerLock(const QString &path);

} // namespace crv415
