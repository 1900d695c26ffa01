/*
 * Holds both ends of the file that carries a render from worker to command. RunRenderWorker loads
 * the session, paints it in a headless window and stores a verdict with the pixels;
 * ReadRenderOutcome reads them back in the other process. The two must agree on the order of exit
 * code, size and bytes, and on the pixel format.
 */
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
#include <cstring>

namespace crv415 {

namespace {

constexpr int kMissing = 2;
constexpr int kModuleFault = 3;

// Raw pixels: the command encodes them once, in the format its output asks for.
void WriteOutcome(QFile &file, int exitCode, const QImage &picture) {
    QDataStream stream(&file);
    // RGB32 takes four bytes a pixel with no padding between rows, so the reader can work out the
    // length from the size: 800 by 600 gives 1,920,000 bytes. A null image is stored as an empty
    // size and no bytes.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    stream << qint32(exitCode) << pixels.size()
           << QByteArray(reinterpret_cast<const char *>(pixels.constBits()),
                         static_cast<qsizetype>(pixels.sizeInBytes()));
    // Hands the data to the system now, because the window is destroyed before the file object
    // closes; a crash in that teardown then loses nothing.
    file.flush();
}

} // namespace

int RunRenderWorker(const WorkerJob &job) {
    SetDebugEcho(stderr);
    QFile out(job.resultsPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        PrintProgramLine(QStringLiteral("cannot write ") + job.resultsPath);
        return kMissing;
    }
    const std::variant<SessionState, QString> read = ReadSessionFile(job.sessionPath);
    if (const QString *problem = std::get_if<QString>(&read)) {
        PrintProgramLine(*problem);
        WriteOutcome(out, kMissing, QImage());
        // The process itself ends with 0, since the verdict travels in the file.
        return 0;
    }
    SessionState state = std::get<SessionState>(read);
    // The picture is the module's drawing; the comparison with the reference is a view for
    // whoever works in the window.
    state.compareWithReference = false;
    HeadlessWindow window(job.module, job.windowSize);
    if (!window->Host().userCodeLoaded || !window->ApplySession(state, job.sessionPath)) {
        WriteOutcome(out, kMissing, QImage());
        return 0;
    }
    // Painting comes before the fault is asked for, so that a fault during this paint counts in
    // the verdict.
    const QImage picture = window.Grab();
    // The line naming the fault went to standard error when it happened.
    WriteOutcome(out, window->Host().FirstModuleFault().isEmpty() ? 0 : kModuleFault, picture);
    return 0;
}

std::optional<RenderOutcome> ReadRenderOutcome(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream stream(&file);
    qint32 exitCode = 0;
    QSize size;
    QByteArray bytes;
    stream >> exitCode >> size >> bytes;
    // An empty or cut-off file, left by a worker that ended early, fails here and counts as no
    // outcome.
    if (stream.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    RenderOutcome outcome{exitCode, {}};
    if (exitCode == 0) {
        QImage picture(size, QImage::Format_RGB32);
        // The byte count must match the new image exactly before the copy below, which would
        // otherwise run past one of the two buffers.
        if (picture.isNull() || bytes.size() != picture.sizeInBytes()) {
            return std::nullopt;
        }
        std::memcpy(picture.bits(), bytes.constData(), static_cast<size_t>(bytes.size()));
        outcome.picture = picture;
    }
    return outcome;
}

} // namespace crv415
