#pragma once

#include <QString>

namespace crv415 {

// Writes "crv415: text" as one line on standard error and flushes it, so that
// it stands in order with what the module writes there. The program's own lines
// all go through here.
void PrintProgramLine(const QString &text);

} // namespace crv415
