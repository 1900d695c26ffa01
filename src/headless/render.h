#pragma once

#include "headless/exitcode.h"

namespace crv415 {

struct RenderOptions;

// `crv415 render SESSION -o OUT`: opens the session in a window of the given size on the
// offscreen platform, in a worker process of its own, and writes its drawing area, exactly as
// the window would show it, in the format the output's suffix names. The module's DebugPrint
// lines go to standard error. Exit 0; 1 when the picture cannot be written; 2 when the session
// file, the module or the session's algorithm is missing or unreadable, or the suffix names no
// format; 3 when the module faults, hangs or ends the process.
ExitCode RunRender(const RenderOptions &options);

} // namespace crv415
