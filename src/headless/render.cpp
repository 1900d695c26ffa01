/*
 * Renders a session by handing the work to a worker process and keeping the final write for
 * itself. RunRender settles the format and the sandbox, writes a job file, runs the worker on it
 * and reads the outcome back from a results file. Both files lie in one folder, which is the box's
 * scratch folder when there is a box. The picture reaches the output path only after the worker
 * has ended with success.
 */
#include "headless/render.h"

#include "core/privatefiles.h"
#include "core/programoutput.h"
#include "core/runfolder.h"
#include "headless/childprocess.h"
#include "headless/headlessoptions.h"
#include "headless/outputcap.h"
#include "headless/picturetarget.h"
#include "headless/renderworker.h"
#include "headless/workerjob.h"
#include "session/picturefile.h"
#include "usercode/moduleprocess.h"
#include "usercode/modulesandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace crv415 {

namespace {} // namespace

ExitCode RunRender(const RenderOptions &options) {
    // Settled first, so that an unusable suffix costs neither a folder nor a worker.
    const QByteArray format = PictureFormatFor(options.outputPath);
    if (format.isEmpty()) {
        PrintProgramLine(
            QStringLiteral("%1: the suffix names no picture format this program writes (%2)")
                .arg(options.outputPath, DrawingFormats()));
        return ExitCode::RenderInputMissing;
    }
    const RunFolder folder(QStringLiteral("work"));
    if (!folder.IsValid()) {
        PrintProgramLine(QStringLiteral("no temporary folder for the worker: ") +
                         folder.ErrorString());
        return ExitCode::RenderInputMissing;
    }
    const QString boxProblem = ConfinementProblem();
    if (!boxProblem.isEmpty()) {
        PrintProgramLine(QStringLiteral("the module runs outside a sandbox: ") + boxProblem);
        // Unless the options require a sandbox, the line above is all that happens and the render
        // goes on.
        if (options.requireSandbox) {
            return ExitCode::NoSandbox;
        }
    }
    // A boxed worker sees the session file, the module's folder and its scratch folder.
    std::optional<SandboxPlan> box;
    // Starts as the run folder and moves to the scratch folder once that is made; the job and
    // results paths below must be formed after the move, or a boxed worker could not reach them.
    QDir files(folder.Path());
    if (SandboxProblem().isEmpty()) {
        box.emplace();
        box->scratch = folder.FilePath(QStringLiteral("render.box"));
        box->memoryBytes = ModuleProcess::MemoryLimit();
        box->readOnly = ProgramFiles();
        box->readOnly.append(QFileInfo(options.sessionPath).absoluteFilePath());
        if (options.module.path) {
            box->readOnly.append(ModuleFiles(*options.module.path));
        }
        const QString problem = MakeScratch(*box);
        if (!problem.isEmpty()) {
            PrintProgramLine(QStringLiteral("cannot make the sandbox's scratch folder: ") +
                             problem);
            return ExitCode::RenderInputMissing;
        }
        files.setPath(box->scratch);
    }
    WorkerJob job;
    job.kind = WorkerJob::Kind::Render;
    job.module = options.module;
    // With a box this is the same absolute path that was put on the read-only list above.
    job.sessionPath = box ? QFileInfo(options.sessionPath).absoluteFilePath() : options.sessionPath;
    job.format = format;
    job.drawingSize = options.drawingSize;
    job.resultsPath = files.filePath(QStringLiteral("render.results"));
    const QString jobPath = files.filePath(QStringLiteral("render.job"));
    const QString problem = WriteWorkerJob(jobPath, job);
    if (!problem.isEmpty()) {
        PrintProgramLine(QStringLiteral("cannot write %1: %2").arg(jobPath, problem));
        return ExitCode::RenderInputMissing;
    }
    // The worker writes its outcome at the end: the limit covers the whole render.
    OutputCap output(OutputCap::kDefaultBytes, [](const QByteArray &line) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    });
    const ChildEnd end = RunWorkerProcess(
        jobPath, job.resultsPath,
        {StallSeconds(options.module), QDeadlineTimer::Forever, &output, box ? &*box : nullptr});
    // Comes before this function's own lines about the result, so the note on dropped output
    // follows the output it belongs to.
    output.Finish();
    // Read before the scratch folder is removed, because with a box the results file lies inside
    // it.
    const std::optional<RenderOutcome> outcome = ReadRenderOutcome(job.resultsPath);
    if (box) {
        RemoveOwnPrivateFolder(box->scratch);
    }
    // No readable outcome means the worker ended before it finished writing one, so the way the
    // process ended gives the reason.
    if (!outcome) {
        PrintProgramLine(QStringLiteral("the module ") + DescribeChildEnd(end));
        return ExitCode::ModuleFaulted;
    }
    // The worker has already printed why, so only its code is passed on; a picture that came with
    // a fault is not written.
    if (outcome->exitCode != ExitCode::Success) {
        return outcome->exitCode;
    }
    const QString reason = WritePictureTo(options.outputPath, outcome->picture);
    if (!reason.isEmpty()) {
        PrintProgramLine(QStringLiteral("cannot write %1: %2").arg(options.outputPath, reason));
        return ExitCode::NotWritten;
    }
    return ExitCode::Success;
}

} // namespace crv415
