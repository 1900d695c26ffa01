/*
 * Carries a job from the headless command to its worker process as a JSON object in a file, and
 * starts the job on the worker's side. WriteWorkerJob() and ReadWorkerJob() are a pair that must
 * agree on the key names and on which keys may be absent. RunWorker() reads the job, restarts the
 * process if the module needs another environment, and hands over to the check or the render
 * worker.
 */
#include "headless/workerjob.h"

#include "core/programoutput.h"
#include "headless/checkworker.h"
#include "headless/renderworker.h"
#include "usercode/modulefile.h"
#include "usercode/sanitizerruntime.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace crv415 {

// The suffix is appended to the whole name, so "out.json" gives "out.json.thread".
QString ThreadFaultPath(const QString &resultsPath) {
    return resultsPath + QStringLiteral(".thread");
}

QString WriteWorkerJob(const QString &path, const WorkerJob &job) {
    QJsonObject object{{QStringLiteral("kind"), job.kind == WorkerJob::Kind::Check
                                                    ? QStringLiteral("check")
                                                    : QStringLiteral("render")},
                       {QStringLiteral("timeout"), job.module.timeoutSeconds},
                       {QStringLiteral("results"), job.resultsPath},
                       {QStringLiteral("firstRoutine"), job.firstRoutine},
                       {QStringLiteral("pictures"), job.pictures},
                       {QStringLiteral("scenes"), static_cast<int>(job.scenes)},
                       {QStringLiteral("budget"), job.budgetSeconds},
                       {QStringLiteral("session"), job.sessionPath},
                       {QStringLiteral("format"), QString::fromLatin1(job.format)}};
    // Optional values are written only when set; the reader takes a missing key as unset, which a
    // stored 0 or empty string could not express.
    if (job.drawingSize) {
        object.insert(QStringLiteral("width"), job.drawingSize->width());
        object.insert(QStringLiteral("height"), job.drawingSize->height());
    }
    if (job.module.path) {
        object.insert(QStringLiteral("module"), *job.module.path);
    }
    QFile file(path);
    // QFile buffers what it is given, so a full disk may show only at the flush; without that
    // check a cut-short job would count as written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(object).toJson()) < 0 || !file.flush()) {
        return file.errorString();
    }
    return QString();
}

std::optional<WorkerJob> ReadWorkerJob(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not JSON, a JSON array and an empty object all arrive here as an empty object.
    if (object.isEmpty()) {
        return std::nullopt;
    }
    WorkerJob job;
    // Anything but "render", a missing kind included, is read as a check.
    job.kind = object[QStringLiteral("kind")].toString() == QStringLiteral("render")
                   ? WorkerJob::Kind::Render
                   : WorkerJob::Kind::Check;
    if (object.contains(QStringLiteral("module"))) {
        job.module.path = object[QStringLiteral("module")].toString();
    }
    // A missing key reads as 0, false or an empty string, and that value replaces the default
    // which WorkerJob gives the field.
    job.module.timeoutSeconds = object[QStringLiteral("timeout")].toDouble();
    job.resultsPath = object[QStringLiteral("results")].toString();
    job.firstRoutine = object[QStringLiteral("firstRoutine")].toInt();
    job.pictures = object[QStringLiteral("pictures")].toBool();
    job.budgetSeconds = object[QStringLiteral("budget")].toDouble();
    // The number is cast only after it matched a known enumerator; any other value leaves
    // job.scenes at its default, All. A new SceneSelection value has to be added to this test, or
    // it is silently read as All.
    const int scenes = object[QStringLiteral("scenes")].toInt();
    if (scenes == static_cast<int>(SceneSelection::Ordinary) ||
        scenes == static_cast<int>(SceneSelection::Edge)) {
        job.scenes = static_cast<SceneSelection>(scenes);
    }
    job.sessionPath = object[QStringLiteral("session")].toString();
    job.format = object[QStringLiteral("format")].toString().toLatin1();
    // The width alone decides whether there is a size; the writer stores both or neither.
    if (object.contains(QStringLiteral("width"))) {
        job.drawingSize = QSize(object[QStringLiteral("width")].toInt(),
                                object[QStringLiteral("height")].toInt());
    }
    return job;
}

int RunWorker(const QString &jobPath) {
    const std::optional<WorkerJob> job = ReadWorkerJob(jobPath);
    if (!job) {
        PrintProgramLine(QStringLiteral("not a worker's job: ") + jobPath);
        return 2;
    }
    // A module built with the sanitizer loads only into a process started with its runtime.
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment wanted =
        WithSanitizerRuntime(inherited, FindModuleFile(ModuleLocation{job->module.path}));
    // Restarting only on a difference lets a process that already has the wanted environment go
    // straight to the job. If ExecuteAgain() returns, the job runs in this process as it is.
    if (wanted != inherited) {
        ExecuteAgain(wanted);
    }
    return job->kind == WorkerJob::Kind::Check ? RunCheckWorker(*job) : RunRenderWorker(*job);
}

} // namespace crv415
