/*
 * Starts this same executable a second time as a worker, relays what it prints and reports how it
 * ended. One polling loop in RunWorkerProcess both drains the worker's output and watches the size
 * of its results file, so a silent worker is still noticed. StallSeconds supplies the limit for
 * that watch, and DescribeChildEnd words the ChildEnd that comes back.
 */
#include "headless/childprocess.h"

#include "headless/headlessoptions.h"
#include "headless/linecollapser.h"
#include "usercode/moduleguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace crv415 {

namespace {

constexpr int kPollMilliseconds = 100;

} // namespace

double StallSeconds(const ModuleOptions &module) {
    // A limit of 10 s gives 20 times the factor plus 10. The 0 for no time limit also switches off
    // the stall test in RunWorkerProcess.
    return module.timeoutSeconds > 0 ? 2 * kHeadlessWaitingFactor * module.timeoutSeconds + 10 : 0;
}

QString DescribeChildEnd(const ChildEnd &end) {
    switch (end.kind) {
    case ChildEnd::Kind::Exited:
        return QStringLiteral("ended the process with exit code %1").arg(end.code);
    case ChildEnd::Kind::Signalled:
        return QStringLiteral("crashed: %1 (signal %2)")
            .arg(QString::fromLocal8Bit(strsignal(end.code)))
            .arg(end.code);
    case ChildEnd::Kind::Stalled:
        return QStringLiteral("made no progress for %1 s and was stopped").arg(end.stallSeconds);
    case ChildEnd::Kind::NotStarted:
        break;
    }
    return QStringLiteral("could not be started");
}

ChildEnd RunWorkerProcess(const QString &jobPath, const QString &watchedFile, double stallSeconds,
                          bool passOutput) {
    // Flushed once per piece read rather than per line: a module printing a flood of lines
    // would otherwise cost a system call for each.
    LineCollapser toStandardError([](const QByteArray &line) {
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    });
    const auto pass = [&](const QByteArray &piece) {
        toStandardError.Add(piece);
        std::fflush(stderr);
    };
    QProcess worker;
    worker.setProcessChannelMode(QProcess::MergedChannels);
    // The channels are merged, so sending standard output to the null device drops standard error
    // too.
    if (!passOutput) {
        worker.setStandardOutputFile(QProcess::nullDevice());
    }
    worker.setInputChannelMode(QProcess::ForwardedInputChannel);
    worker.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--internal-worker"), jobPath});
    if (!worker.waitForStarted(-1)) {
        return {ChildEnd::Kind::NotStarted, 0, 0};
    }
    QElapsedTimer sinceGrowth;
    sinceGrowth.start();
    QElapsedTimer sinceLook;
    sinceLook.start();
    // No file has size -1, so the first look counts as growth and restarts the clock, even if the
    // file is missing or empty.
    qint64 lastSize = -1;
    bool stalled = false;
    while (worker.state() != QProcess::NotRunning) {
        // Returns early when output arrives or the worker ends, so 100 ms is only the longest
        // wait; reading nothing afterwards is harmless.
        worker.waitForReadyRead(kPollMilliseconds);
        pass(worker.readAll());
        // A worker printing a flood wakes this loop for every few lines.
        if (sinceLook.elapsed() < kPollMilliseconds) {
            continue;
        }
        sinceLook.restart();
        const qint64 size = QFileInfo(watchedFile).size();
        if (size != lastSize) {
            lastSize = size;
            sinceGrowth.restart();
        } else if (stallSeconds > 0 && !stalled &&
                   static_cast<double>(sinceGrowth.elapsed()) > stallSeconds * 1000) {
            // Set once, so the kill is not repeated while the loop waits for the process to go.
            stalled = true;
            worker.kill();
        }
    }
    worker.waitForFinished(-1);
    // Takes output that arrived after the loop's last read; it must come before Finish, which
    // closes the last line and prints the pending count.
    pass(worker.readAll());
    toStandardError.Finish();
    std::fflush(stderr);
    // Tested before the exit status, since a killed worker also reports CrashExit and would pass
    // for a crash of its own.
    if (stalled) {
        return {ChildEnd::Kind::Stalled, 0, stallSeconds};
    }
    if (worker.exitStatus() == QProcess::CrashExit) {
        return {ChildEnd::Kind::Signalled, worker.exitCode(), 0};
    }
    return {ChildEnd::Kind::Exited, worker.exitCode(), 0};
}

} // namespace crv415
