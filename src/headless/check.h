#pragma once

namespace crv415 {

struct CheckOptions;

// `crv415 check`: runs every routine the module exports over the fixed scenes, in a worker
// process of its own, and reports per routine; with a reference module, runs that one too
// (in another worker) and compares what the two draw. The exit code is
// CheckReport::ExitCode(), or 3 when the report cannot be written.
int RunCheck(const CheckOptions &options);

} // namespace crv415
