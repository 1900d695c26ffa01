/*
 * Starts this program again as a worker on a job file, watches it until it ends and tells how it
 * ended. RunWorkerProcess alternates between passing on what the worker printed and looking at the
 * size of the watched file; a size that stands still too long, or the deadline passing, leads to a
 * kill. The reason for a kill is remembered, because the process's own exit status would then show
 * only a crash. The outcome travels as a ChildEnd, which DescribeChildEnd puts into words, and
 * StallSeconds supplies the limit from the module's time limit.
 */
#include "headless/childprocess.h"

#include "core/crashname.h"

#include "headless/headlessoptions.h"
#include "headless/linecollapser.h"
#include "headless/outputcap.h"
#include "usercode/moduleguard.h"
#include "usercode/modulesandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <optional>

namespace crv415 {

namespace {

constexpr int kPollMilliseconds = 100;

} // namespace

double StallSeconds(const ModuleOptions &module) {
    // A result of 0 switches the stall watch off, since the loop in RunWorkerProcess tests for a
    // limit above 0.
    return module.timeoutSeconds > 0 ? 2 * kHeadlessWaitingFactor * module.timeoutSeconds + 10 : 0;
}

QString DescribeChildEnd(const ChildEnd &end) {
    switch (end.kind) {
    case ChildEnd::Kind::Exited:
        return QStringLiteral("ended the process with exit code %1").arg(end.code);
    case ChildEnd::Kind::Signalled:
        return QStringLiteral("crashed: ") + DescribeCrashCode(end.code);
    case ChildEnd::Kind::Stalled:
        return QStringLiteral("made no progress for %1 s and was stopped").arg(end.stallSeconds);
    case ChildEnd::Kind::OutOfTime:
        return QStringLiteral("was stopped at the check's clock-time ceiling");
    case ChildEnd::Kind::NotStarted:
        break;
    }
    return QStringLiteral("could not be started");
}

ChildEnd RunWorkerProcess(const QString &jobPath, const QString &watchedFile,
                          const WorkerLimits &limits) {
    // Each stream's count of repeats follows its line when that line was passed on.
    struct Stream {
        bool passed = false;
    };
    Stream standardOutput;
    Stream standardError;
    const auto collapser = [&](Stream &stream) {
        // The callbacks hold references to the stream and to limits, so both Stream objects must
        // outlive the collapsers. They use limits.output unchecked, which holds because pass feeds
        // nothing in when there is no output.
        return LineCollapser(
            [&](const QByteArray &line) { stream.passed = limits.output->Line(line); },
            [&](const QByteArray &line) {
                if (stream.passed) {
                    limits.output->Note(line);
                }
            });
    };
    LineCollapser fromStandardOutput = collapser(standardOutput);
    LineCollapser fromStandardError = collapser(standardError);
    QProcess worker;
    // Without the null device QProcess would gather the unread output in memory for as long as the
    // worker prints.
    if (!limits.output) {
        worker.setStandardOutputFile(QProcess::nullDevice());
        worker.setStandardErrorFile(QProcess::nullDevice());
    }
    // Flushed once per piece read rather than per line: a module printing a flood of lines
    // would otherwise cost a system call for each.
    const auto pass = [&] {
        if (limits.output) {
            fromStandardOutput.Add(worker.readAllStandardOutput());
            fromStandardError.Add(worker.readAllStandardError());
            std::fflush(stderr);
        }
    };
    worker.setInputChannelMode(QProcess::ForwardedInputChannel);
    const QStringList command{QCoreApplication::applicationFilePath(),
                              QStringLiteral("--internal-worker"), jobPath};
    if (limits.sandbox) {
        worker.start(SandboxProgram(), SandboxArguments(*limits.sandbox, command));
    } else {
        worker.start(command.front(), command.mid(1));
    }
    if (!worker.waitForStarted(-1)) {
        return {ChildEnd::Kind::NotStarted, 0, 0};
    }
    QElapsedTimer sinceGrowth;
    sinceGrowth.start();
    QElapsedTimer sinceLook;
    sinceLook.start();
    // No file has this size, so the first look counts as growth and restarts the clock, even when
    // the file is missing and its size reads as 0.
    qint64 lastSize = -1;
    std::optional<ChildEnd::Kind> stopped;
    while (worker.state() != QProcess::NotRunning) {
        worker.waitForReadyRead(kPollMilliseconds);
        pass();
        // A worker printing a flood wakes this loop for every few lines.
        if (sinceLook.elapsed() < kPollMilliseconds || stopped) {
            continue;
        }
        sinceLook.restart();
        const qint64 size = QFileInfo(watchedFile).size();
        if (size != lastSize) {
            lastSize = size;
            sinceGrowth.restart();
        } else if (limits.stallSeconds > 0 &&
                   static_cast<double>(sinceGrowth.elapsed()) > limits.stallSeconds * 1000) {
            stopped = ChildEnd::Kind::Stalled;
        }
        // Tested after the stall, so when both hold at the same look the deadline is the reason
        // reported.
        if (limits.deadline.hasExpired()) {
            stopped = ChildEnd::Kind::OutOfTime;
        }
        if (stopped) {
            worker.kill();
        }
    }
    worker.waitForFinished(-1);
    // Takes what arrived between the loop's last read and the worker's end; the collapsers may be
    // finished only after that.
    pass();
    fromStandardOutput.Finish();
    fromStandardError.Finish();
    std::fflush(stderr);
    // Must come before the exit status, because the kill itself shows up there as a crash.
    if (stopped) {
        return {*stopped, 0, *stopped == ChildEnd::Kind::Stalled ? limits.stallSeconds : 0};
    }
    if (worker.exitStatus() == QProcess::CrashExit) {
        return {ChildEnd::Kind::Signalled, worker.exitCode(), 0};
    }
    int signal = 0;
    // In the box the direct child is the sandbox program, which can exit normally although the
    // worker inside died of a signal; the signal is then recovered from the exit code.
    if (limits.sandbox && EndedBySignalInBox(worker.exitCode(), signal)) {
        return {ChildEnd::Kind::Signalled, signal, 0};
    }
    return {ChildEnd::Kind::Exited, worker.exitCode(), 0};
}

} // namespace crv415
