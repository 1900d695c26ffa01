#pragma once

#include <QtGlobal>

namespace crv415 {

// The processor time a check worker may spend, over all its threads: the whole check of one
// module has a budget, so that no submission costs more than its share of a class's run.

// The processor time this process has used so far, in seconds.
double ProcessProcessorSeconds();

// Ends this process once it has used seconds of processor time in all (a call that runs on
// past the budget is stopped by the system, not by a check the module could keep waiting).
// seconds <= 0: no limit.
void LimitProcessProcessorTime(double seconds);

// Whether a worker that crashed (or exited, crashed false) with code was ended by the system
// for its budget: SIGXCPU at the soft limit or SIGKILL at the hard one on Linux, the job's
// time limit on Windows.
bool EndedByProcessorBudget(bool crashed, int code);

// The memory the system could give programs now without swapping, in bytes; 0 when unknown.
qint64 AvailableMemoryBytes();

} // namespace crv415
