#pragma once

#include <QString>

namespace crv415 {

class DebugLineStore;

// Writes every line to the file, oldest first, one line each, in the locale's encoding. The
// file is replaced only once it is written whole. Returns what went wrong, empty on success.
QString SaveDebugLines(const QString &fileName, const DebugLineStore &lines);

} // namespace crv415
