#pragma once

namespace crv415 {

struct CommandLine;

// `crv415 render SESSION -o OUT.png`: opens the session in a window of the given size on the
// offscreen platform and writes its drawing area, exactly as the window would show it, to a
// PNG file. The module's DebugPrint lines go to standard output. Exit 0; 2 when the session
// file, the module or the session's algorithm is missing or unreadable; 3 when the module
// faults or hangs; 1 when the picture cannot be written.
int RunRender(const CommandLine &command);

} // namespace crv415
