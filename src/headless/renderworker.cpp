/*
 * Draws a session's picture inside the worker process and carries it back through the results
 * file. RunRenderWorker loads the session and the module, calls the chosen routine once to record
 * its drawing, then paints background, control points and record into the encoded picture. Once
 * the results file is open, every way out of the function writes an outcome first.
 * ReadRenderOutcome is the other end, used by the process that started the worker.
 */
#include "headless/renderworker.h"

#include "core/programoutput.h"
#include "debugoutput/debugecho.h"
#include "editor/colorconversion.h"
#include "editor/modulecanvas.h"
#include "editor/recordeddrawing.h"
#include "headless/headlessprompts.h"
#include "headless/offscreenwindow.h"
#include "headless/windowlessmodule.h"
#include "headless/workerjob.h"
#include "session/picturefile.h"
#include "session/sessionfile.h"
#include "usercode/modulehost.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>

#include <cstdio>

namespace crv415 {

namespace {

// The code goes first and the picture second, the order ReadRenderOutcome reads them in; early
// failures leave the picture empty.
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
        // Without a results file the process's exit code is the only way left to report; later
        // failures return 0 because the file holds their code.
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
    HeadlessPrompts prompts;
    WindowlessModule module(job.module);
    if (!module.Load()) {
        WriteOutcome(out, ExitCode::RenderInputMissing);
        return 0;
    }
    ModuleHost &host = module.Host();
    // The window chooses the first routine as it starts, and the session's, if it has one.
    std::optional<size_t> chosen = host.FirstExportedRoutine();
    // A routine named by the session replaces the first one, and a name the module does not export
    // ends the render instead of falling back to it.
    if (!state.algorithm.isEmpty()) {
        chosen = host.ExportedRoutine(state.algorithm);
        if (!chosen) {
            ShowMessage(AlgorithmNotExportedText(job.sessionPath, state.algorithm));
            WriteOutcome(out, ExitCode::RenderInputMissing);
            return 0;
        }
    }
    SessionServices &session = module.Session();
    session.Show(state);
    // The window paints its background and its own parts before the module draws, with what
    // they were then.
    const TColor background = session.Background();
    const Palette palette = session.Colours();
    const int32_t pointRadius = session.PointRadius();
    const bool displayPolyline = session.GetDisplayPolyline();
    DrawingRecord record;
    // With no routine the record stays empty and the picture shows just the background and the
    // control points.
    if (chosen) {
        host.Choose(*chosen);
        record = module.Call(true, [&host] { host.CallChosenRoutine(); });
    }
    QRect area = OffscreenDrawingArea(chosen);
    if (job.drawingSize) {
        // Only the size changes; the area still starts at the right edge of the parameter column.
        area.setSize(*job.drawingSize);
    }
    // A requested size may reach past the surface: an area 1000 wide exceeds the surface's 800,
    // and without the union the background fill would stop short of the picture's edge.
    const QRect bounds = QRect(QPoint(0, 0), OffscreenSurface()).united(area);
    std::variant<QByteArray, QString> picture =
        EncodeDrawing(job.format, area, [&](QPainter &painter) {
            // The order matters: the fill would cover anything painted before it, and the module's
            // record must lie on top of the control points.
            painter.fillRect(bounds, ToQColor(background));
            PaintControlPoints(painter, bounds, palette, state.points, pointRadius,
                               displayPolyline);
            DrawRecord(painter, bounds, record, ToQColor);
        });
    if (const QString *problem = std::get_if<QString>(&picture)) {
        PrintProgramLine(QStringLiteral("cannot make the picture: ") + *problem);
        WriteOutcome(out, ExitCode::NotWritten);
        return 0;
    }
    // The line naming the fault went to standard error when it happened.
    WriteOutcome(out,
                 host.FirstModuleFault().isEmpty() ? ExitCode::Success : ExitCode::ModuleFaulted,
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
    // A file cut short fails the stream check, and success without a picture is no usable result;
    // both count as no outcome. A failure code with an empty picture is valid.
    if (stream.status() != QDataStream::Ok || (exitCode == 0 && outcome.picture.isEmpty())) {
        return std::nullopt;
    }
    outcome.exitCode = static_cast<ExitCode>(exitCode);
    return outcome;
}

} // namespace crv415
