#pragma once

namespace crv415 {

struct WorkerJob;

// The module's side of `crv415 check`: loads the module without a window (windowlessmodule.h),
// runs every routine it exports from job.firstRoutine on over the fixed scenes, each as the
// main window of the offscreen platform would (offscreenwindow.h), and writes what happened
// into job.resultsPath as it goes (checkrecords.h). The module's DebugPrint lines go to
// standard error, as in the window.
int RunCheckWorker(const WorkerJob &job);

} // namespace crv415
