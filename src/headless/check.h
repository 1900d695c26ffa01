#pragma once

namespace crv415 {

struct CommandLine;

// `crv415 check`: runs every routine the module exports over the fixed scenes on the offscreen
// platform and reports per routine. Exit 0 when nothing faulted or hung, 1 otherwise, 2 when
// the module cannot be loaded.
int RunCheck(const CommandLine &command);

} // namespace crv415
