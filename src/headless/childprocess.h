#pragma once

#include <QDeadlineTimer>
#include <QString>

namespace crv415 {

class OutputCap;
struct ModuleOptions;
struct SandboxPlan;

// How a worker process ended.
struct ChildEnd {
    enum class Kind {
        Exited,
        // Ended by a signal; code is its number.
        Signalled,
        // Stopped by the command after its results file stopped growing for stallSeconds.
        Stalled,
        // Stopped by the command when the deadline passed.
        OutOfTime,
        // Could not be started at all.
        NotStarted,
    };
    Kind kind = Kind::Exited;
    int code = 0;
    double stallSeconds = 0;
};

// How long a worker may go without adding to its results before it is stopped: a module can
// hang outside the guarded calls (in a static constructor, say), where only the worker's lack
// of progress tells. Loading the module and its UserInit come before the first result, and
// each may take the guard's longest limit, the waiting one (moduleguard.h): twice that and
// 10 s; none without a time limit.
double StallSeconds(const ModuleOptions &module);

// "ended the process with exit code 3", "crashed: Segmentation fault (signal 11)", ...
QString DescribeChildEnd(const ChildEnd &end);

struct WorkerLimits {
    // > 0: the worker is killed once the watched file has not grown for that long.
    double stallSeconds = 0;
    // The worker is killed when it passes.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    // Where what the worker prints goes, line by line; none: it is dropped (a reference
    // module's lines are nobody's concern in the report on a student's module).
    OutputCap *output = nullptr;
    // The box the worker runs in (usercode/modulesandbox.h); none: it runs as the command does.
    const SandboxPlan *sandbox = nullptr;
};

// Runs this program again as a worker on the job file. What the worker prints on standard
// output and on standard error (the module's own lines among it), each read apart so that a
// line of one never cuts into a line of the other, passes through a LineCollapser to the
// limits' output, never to standard output, which belongs to the command's result.
ChildEnd RunWorkerProcess(const QString &jobPath, const QString &watchedFile,
                          const WorkerLimits &limits);

} // namespace crv415
