#pragma once

namespace crv415 {

// Windows only (moduleimports_win.cpp): points the loaded module's imports of the C runtime's
// exit functions at the program's, so that a module's exit() returns to the guard while a call
// runs, as the program's exported exit functions do on Linux (moduleexports.h).
void StandInForExitFunctions(void *library);

} // namespace crv415
