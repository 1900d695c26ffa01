#pragma once

#include "headless/exitcode.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace crv415 {

struct WorkerJob;

// What a render worker hands back: how render ends (the reason went to standard error) and,
// on success, the picture encoded in the job's format.
struct RenderOutcome {
    ExitCode exitCode = ExitCode::Success;
    QByteArray picture;
};

// The module's side of `crv415 render`: runs the session's routine as the main window of the
// offscreen platform would (offscreenwindow.h), without making it, paints its drawing area as
// the window exports it, and writes the outcome into job.resultsPath.
int RunRenderWorker(const WorkerJob &job);

// The outcome a render worker wrote; none when it ended before writing one.
std::optional<RenderOutcome> ReadRenderOutcome(const QString &path);

} // namespace crv415
