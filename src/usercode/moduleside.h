#pragma once

namespace crv415 {

// The module's process (moduleprocess.h): answers the window's requests on the channel it
// inherited until the window closes it. The module is loaded into this process from its
// private copy and every call is guarded, as it would be in the window; the services answer
// from the snapshot each request brings (snapshotservices.h). Returns the process's exit code.
int ServeModule();

} // namespace crv415
