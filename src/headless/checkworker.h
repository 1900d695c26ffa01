#pragma once

namespace crv415 {

struct WorkerJob;

// The module's side of `crv415 check`: loads the module into the main window on the offscreen
// platform, runs every routine it exports from job.firstRoutine on over the fixed scenes, and
// writes what happened into job.resultsPath as it goes (checkrecords.h). The module's
// DebugPrint lines go to standard error, as in the window.
int RunCheckWorker(const WorkerJob &job);

} // namespace crv415
