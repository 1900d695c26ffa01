#include "usercode/moduleprocess.h"

#include "usercode/modulechannel.h"
#include "usercode/modulefile.h"
#include "usercode/servicehost.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace crv415 {

namespace {

// The most of the process's standard error kept for telling why it ended.
constexpr qsizetype kErrorTail = 4096;
// How long a process may take to start, load the module and answer; a module whose static
// constructors hang is stopped by the guard in its process before that.
constexpr qint64 kStartMilliseconds = 30000;
// How long a process whose channel was closed may take to end by itself.
constexpr int kLeaveMilliseconds = 1000;
// After the guard's own limit: a call the guard cannot interrupt (its signals blocked or
// ignored) ends with its process this much later.
constexpr qint64 kBeyondTheLimitMilliseconds = 1000;

// The C library's malloc debugging, which checks a block at every free() and so finds most
// overruns inside the routine that made them. The variable alone does nothing since glibc
// 2.34: the library that does the checks has to be preloaded. A program built with a
// sanitizer has an allocator of the sanitizer's, which checks for itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMallocDebugging = false;
#else
constexpr bool kMallocDebugging = true;
#endif

QProcessEnvironment ModuleEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (kMallocDebugging) {
        const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral("libc_malloc_debug.so.0") +
                               (preload.isEmpty() ? QString() : QLatin1Char(' ') + preload));
        environment.insert(QStringLiteral("MALLOC_CHECK_"), QStringLiteral("3"));
    }
    return environment;
}

QString &Program() {
    static QString program;
    return program;
}

// What the C library's heap checks print before they abort: "free(): invalid next size
// (fast)", "double free or corruption (out)", "munmap_chunk(): invalid pointer"; the last
// one in what the process wrote.
QString HeapMessage(const QByteArray &written) {
    static const QRegularExpression message(
        QStringLiteral("(?:^|\\n)((?:[a-z_]+\\(\\): [^\\n]+)|(?:double free or corruption[^\\n]*)|"
                       "(?:corrupted [^\\n]+))(?=\\n|$)"));
    QRegularExpressionMatch match;
    for (const QRegularExpressionMatch &each :
         message.globalMatch(QString::fromLocal8Bit(written))) {
        match = each;
    }
    if (!match.hasMatch()) {
        return {};
    }
    // The kind of heap bin the check looked at means nothing to whoever wrote the module.
    QString text = match.captured(1).trimmed();
    static const QRegularExpression bin(
        QStringLiteral(" \\((?:fast|normal|fasttop|out|!prev|top)\\)$"));
    return text.remove(bin);
}

// The line the guard in the module's process writes when a thread of the module faults
// (NoteFaultsOfOtherThreads).
void DescribeThreadFault(const QByteArray &errorTail, ModuleFault &fault) {
    const std::optional<OtherThreadFault> found = FindThreadFault(errorTail);
    if (!found) {
        return;
    }
    fault.inThread = true;
    fault.betweenCalls = !found->duringCall;
    fault.signal = DescribeFaultSignal(found->signal, found->code, uintptr_t(found->address));
}

qint64 CallLimitMilliseconds(const ModuleRequest &request) {
    if (request.timeoutSeconds <= 0) {
        return -1;
    }
    return static_cast<qint64>(request.timeoutSeconds * request.waitingFactor * 1000) +
           kBeyondTheLimitMilliseconds;
}

} // namespace

QString DescribeHeapDamage(const QString &message) {
    return QStringLiteral("damaged the memory it allocated (%1) and its process ended")
        .arg(message);
}

QString DescribeProcessEnd(int signal, int code, const QByteArray &errorTail) {
    const QString heap = HeapMessage(errorTail);
    if (!heap.isEmpty()) {
        return DescribeHeapDamage(heap);
    }
    if (signal == 0) {
        return QStringLiteral("ended its process with exit code %1").arg(code);
    }
    return DescribeProcessCrash(signal);
}

void ModuleProcess::SetProgram(const QString &path) {
    Program() = path;
}

std::unique_ptr<ModuleProcess> ModuleProcess::Load(const QString &path, QString *reason) {
    std::unique_ptr<ModuleProcess> module(new ModuleProcess);
    if (!module->Start(reason)) {
        return nullptr;
    }
    module->sourcePath_ = path;
    ModuleRequest request;
    request.kind = ModuleRequest::kLoad;
    request.path = path;
    request.timeoutSeconds = ModuleTimeoutSeconds();
    request.waitingFactor = ModuleWaitingFactor();
    ModuleFault ended;
    const std::optional<ModuleReply> reply = module->Exchange(request, &ended);
    if (!reply) {
        *reason = ended.signal;
        return nullptr;
    }
    if (!reply->loaded) {
        *reason = reply->reason;
        return nullptr;
    }
    module->exports_ = reply->exports;
    // Read here rather than sent: only a hint comes of them.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        module->exportedNames_ = crv415::ExportedNames(file.readAll());
    }
    return module;
}

bool ModuleProcess::Start(QString *reason) {
    ChannelPair pair;
    if (!OpenChannelPair(pair)) {
        *reason = QStringLiteral("cannot open a channel to the module's process: ") +
                  QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    channel_ = pair.ours;
    const int theirs = pair.theirs;
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setProcessEnvironment(ModuleEnvironment());
    PrepareModuleChild(process_, theirs);
    // What the module prints goes where the program's own output goes; its standard error
    // is read here too, for why its process ended.
    process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                     [this] { TakeStandardError(); });
    const QString program =
        Program().isEmpty() ? QCoreApplication::applicationFilePath() : Program();
    process_.start(program, {QStringLiteral("--internal-module")});
    const bool started = process_.waitForStarted(-1);
    CloseChannel(pair.theirs);
    if (!started) {
        *reason = QStringLiteral("cannot start the module's process: ") + process_.errorString();
        return false;
    }
    group_ = process_.processId();
    AdoptModuleProcess(group_);
    return true;
}

// The closed channel ends the process's loop, and the process ends as a program does,
// removing its folder of private copies; one that does not end by then is ended, and so is
// whatever it started.
ModuleProcess::~ModuleProcess() {
    CloseChannel(channel_);
    if (process_.state() != QProcess::NotRunning) {
        process_.waitForFinished(kLeaveMilliseconds);
        EndModuleProcessGroup(group_);
        process_.waitForFinished(-1);
    }
}

bool ModuleProcess::ExportsRoutine(size_t number) const {
    return number < kAlgorithmCount && exports_[1 + number];
}

qint64 ModuleProcess::ProcessId() const {
    return process_.state() == QProcess::NotRunning ? 0 : process_.processId();
}

void ModuleProcess::TakeStandardError() {
    const QByteArray bytes = process_.readAllStandardError();
    if (bytes.isEmpty()) {
        return;
    }
    // The guard's line about a thread's fault is for this side alone; the fault is told in words.
    static const QRegularExpression mark(QStringLiteral("\\n?") + QLatin1String(kThreadFaultMark) +
                                         QStringLiteral("[^\\n]*\\n"));
    const QByteArray shown = QString::fromLatin1(bytes).remove(mark).toLatin1();
    std::fwrite(shown.constData(), 1, static_cast<size_t>(shown.size()), stderr);
    std::fflush(stderr);
    if (callErrors_.size() < kErrorTail) {
        callErrors_ += bytes.left(kErrorTail - callErrors_.size());
    }
    errorTail_ += bytes;
    if (errorTail_.size() > kErrorTail) {
        errorTail_.remove(0, errorTail_.size() - kErrorTail);
    }
}

ModuleFault ModuleProcess::End(const QString &what) {
    ModuleFault fault;
    fault.processEnded = true;
    if (!what.isEmpty()) {
        fault.signal = what;
    } else {
        // A channel the module closed itself leaves the process running.
        if (!process_.waitForFinished(kLeaveMilliseconds)) {
            EndModuleProcessGroup(group_);
            process_.waitForFinished(-1);
        }
        TakeStandardError();
        const bool crashed = process_.exitStatus() == QProcess::CrashExit;
        fault.signal = DescribeProcessEnd(crashed ? process_.exitCode() : 0,
                                          crashed ? 0 : process_.exitCode(), errorTail_);
        DescribeThreadFault(errorTail_, fault);
    }
    CloseChannel(channel_);
    EndModuleProcessGroup(group_);
    process_.waitForFinished(-1);
    ended_ = fault;
    return fault;
}

std::optional<ModuleReply> ModuleProcess::Exchange(const ModuleRequest &request,
                                                   ModuleFault *ended) {
    if (ended_) {
        *ended = *ended_;
        return std::nullopt;
    }
    QByteArray body;
    const qint64 limit =
        request.kind == ModuleRequest::kLoad ? kStartMilliseconds : CallLimitMilliseconds(request);
    FrameRead read = FrameRead::Closed;
    callErrors_.clear();
    // A heap check that failed leaves the process unsound, whatever the guard made of the
    // abort that followed (its lock may still be taken, and the next allocation waits for
    // ever): the process is ended at once.
    const auto heapDamaged = [this] {
        process_.setReadChannel(QProcess::StandardError);
        process_.waitForReadyRead(0);
        return !HeapMessage(callErrors_).isEmpty();
    };
    if (SendFrame(channel_, WriteFrame(request))) {
        read = ReceiveFrame(channel_, body, limit, [&] {
            if (heapDamaged()) {
                EndModuleProcessGroup(group_);
            }
        });
    }
    std::optional<ModuleReply> reply;
    if (read == FrameRead::Read) {
        reply = ReadReply(body);
    }
    if (reply &&
        !(reply->fault.present && reply->fault.fault.signalNumber == SIGABRT && heapDamaged())) {
        return reply;
    }
    if (heapDamaged()) {
        *ended = End(DescribeHeapDamage(HeapMessage(callErrors_)));
    } else if (read == FrameRead::TimedOut) {
        *ended = End(QStringLiteral("did not return within %1 s and could not be interrupted, so "
                                    "its process was ended")
                         .arg(QString::number(double(limit - kBeyondTheLimitMilliseconds) / 1000)));
    } else if (read == FrameRead::Read || read == FrameRead::NotOurs) {
        *ended = End(QStringLiteral("garbled what its process sent back, so the process was "
                                    "ended"));
    } else {
        *ended = End(QString());
    }
    return std::nullopt;
}

std::optional<ModuleFault> ModuleProcess::Call(ModuleRequest request) {
    ServiceHost *host = CurrentServiceHost();
    if (host) {
        request.snapshot = TakeSnapshot(*host);
    }
    request.timeoutSeconds = ModuleTimeoutSeconds();
    request.waitingFactor = ModuleWaitingFactor();
    ModuleFault ended;
    const std::optional<ModuleReply> reply = Exchange(request, &ended);
    if (!reply) {
        return ended;
    }
    if (host) {
        ApplyServiceCalls(*reply, *host);
    }
    if (reply->fault.present) {
        return reply->fault.fault;
    }
    return std::nullopt;
}

std::optional<ModuleFault> ModuleProcess::CallUserInit() {
    ModuleRequest request;
    request.kind = ModuleRequest::kUserInit;
    return Call(std::move(request));
}

std::optional<ModuleFault> ModuleProcess::CallRoutine(size_t number) {
    ModuleRequest request;
    request.kind = ModuleRequest::kRoutine;
    request.routine = static_cast<qint32>(number);
    return Call(std::move(request));
}

} // namespace crv415
