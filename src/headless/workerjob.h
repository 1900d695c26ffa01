#pragma once

#include "headless/headlessoptions.h"

#include <QSize>
#include <QString>

#include <optional>

namespace crv415 {

// What a worker process is to do: the headless command that starts it writes the job into a
// file in a temporary folder of its own and passes the file's path with the hidden option
// --internal-worker; the worker writes its results into resultsPath.
struct WorkerJob {
    enum class Kind { Check, Render };
    Kind kind = Kind::Check;
    ModuleOptions module;
    QString resultsPath;
    // check: the routine (algorithm number) to start at; the ones before are done.
    int firstRoutine = 0;
    // check: hand over the drawn pixels of every scene.
    bool pictures = false;
    // check: the processor time the worker may use in all, in seconds; 0 for no limit.
    double budgetSeconds = 0;
    // check: the scenes to run.
    SceneSelection scenes = SceneSelection::All;
    // render: the picture's format (session/picturefile.h) and the drawing area's size, unset
    // for that of a window of 800 x 600.
    QString sessionPath;
    QByteArray format;
    std::optional<QSize> drawingSize;
};

// Where a check worker writes what it knows of a fault on a thread of the module's
// (OtherThreadFault), beside its results.
QString ThreadFaultPath(const QString &resultsPath);

// Empty on success, otherwise the reason.
QString WriteWorkerJob(const QString &path, const WorkerJob &job);
std::optional<WorkerJob> ReadWorkerJob(const QString &path);

// The worker's side: runs the job in this process. The exit code is the worker's own; what
// the command reports comes from the results file.
int RunWorker(const QString &jobPath);

} // namespace crv415
