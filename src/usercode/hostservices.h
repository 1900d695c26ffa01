#pragma once

#include <crv415/usercode.h>

namespace crv415 {

// The table handed to UserInit. Its address and contents stay the same for
// the whole run.
extern HostServiceTable HostServices;

// Stores the 23 entries; the main window's constructor calls it.
void StoreHostServices();

} // namespace crv415
