#include "headless/renderworker.h"

#include "core/programoutput.h"
#include "debugoutput/debugecho.h"
#include "headless/headlesswindow.h"
#include "headless/workerjob.h"
#include "session/sessionfile.h"
#include "usercode/modulehost.h"

#include <QDataStream>
#include <QFile>

#include <cstdio>

namespace crv415 {

namespace {

// The window of the program as it starts.
constexpr QSize kDefaultWindowSize{800, 600};

// Encoded here, where the window that paints it is.
void WriteOutcome(QFile &file, ExitCode exitCode, const QByteArray &picture = {}) {
    QDataStream stream(&file);
    stream << qint32(static_cast<int>(exitCode)) << picture;
    file.flush();
}

} // namespace

int RunRenderWorker(const WorkerJob &job) {
    SetDebugEcho(stderr);
    QFile out(job.resultsPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        PrintProgramLine(QStringLiteral("cannot write ") + job.resultsPath);
        return static_cast<int>(ExitCode::RenderInputMissing);
    }
    const std::variant<SessionState, QString> read = ReadSessionFile(job.sessionPath);
    if (const QString *problem = std::get_if<QString>(&read)) {
        PrintProgramLine(*problem);
        WriteOutcome(out, ExitCode::RenderInputMissing);
        return 0;
    }
    SessionState state = std::get<SessionState>(read);
    // The picture is the module's drawing; the comparison with the reference is a view for
    // whoever works in the window.
    state.compareWithReference = false;
    HeadlessWindow window(job.module, kDefaultWindowSize);
    if (!window->Host().userCodeLoaded || !window->ApplySession(state, job.sessionPath)) {
        WriteOutcome(out, ExitCode::RenderInputMissing);
        return 0;
    }
    std::variant<QByteArray, QString> picture = window->EncodePicture(job.format, job.drawingSize);
    if (const QString *problem = std::get_if<QString>(&picture)) {
        PrintProgramLine(QStringLiteral("cannot make the picture: ") + *problem);
        WriteOutcome(out, ExitCode::NotWritten);
        return 0;
    }
    // The line naming the fault went to standard error when it happened.
    WriteOutcome(out,
                 window->Host().FirstModuleFault().isEmpty() ? ExitCode::Success
                                                             : ExitCode::ModuleFaulted,
                 std::get<QByteArray>(picture));
    return 0;
}

std::optional<RenderOutcome> ReadRenderOutcome(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream stream(&file);
    RenderOutcome outcome;
    qint32 exitCode = 0;
    stream >> exitCode >> outcome.picture;
    if (stream.status() != QDataStream::Ok || (exitCode == 0 && outcome.picture.isEmpty())) {
        return std::nullopt;
    }
    outcome.exitCode = static_cast<ExitCode>(exitCode);
    return outcome;
}

} // namespace crv415
