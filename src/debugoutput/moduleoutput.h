#pragma once

#include "usercode/outputcapture.h"

#include <QByteArray>
#include <QStringList>

namespace crv415 {

// What the module wrote to one stream, as the lines the Debug Output window shows: each line
// marked with its stream ("[stdout] ", "[stderr] ") so that it is told from the module's
// DebugPrint messages. A last line without a line feed is a line too; CR LF ends a line as
// LF does.
QStringList ModuleOutputLines(const QByteArray &bytes, ModuleStream stream);

// Shows what the module wrote in the Debug Output window as one message, or keeps it until
// the window exists; the sink of the capture.
void PostModuleOutput(const QByteArray &bytes, ModuleStream stream);

// Starts the capture for the windowed program, with the echo of the window's lines on the
// original standard error, so that the echo is never taken for the module's output.
void CaptureModuleOutput();

} // namespace crv415
