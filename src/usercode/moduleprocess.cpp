#include "usercode/moduleprocess.h"

#include "usercode/codeplace.h"
#include "usercode/faulttext.h"
#include "usercode/modulechannel.h"
#include "usercode/modulefile.h"
#include "usercode/processusage.h"
#include "usercode/sanitizerruntime.h"
#include "usercode/servicehost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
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
// 2.34: the library that does the checks has to be preloaded.
QProcessEnvironment ModuleEnvironment(const QString &modulePath) {
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment = WithSanitizerRuntime(inherited, modulePath);
    // The sanitizer's allocator checks the heap for itself, as a program built with it does.
    if (environment == inherited && !ProgramCarriesSanitizer()) {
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

// The module's own program (CRV415_MODULE_PROGRAM, linking Qt Core and the module's side only):
// beside this one, as in the build folder and on Windows, or in ../libexec/crv415 as installed
// under a prefix. Where neither is there (the window program copied alone), the window program
// itself, which serves --internal-module too at the cost of its longer start.
QString ModuleProgram() {
    if (!Program().isEmpty()) {
        return Program();
    }
    static const QString found = [] {
        const QDir folder(QCoreApplication::applicationDirPath());
        const QString name = QStringLiteral(CRV415_MODULE_PROGRAM);
        for (const QString &candidate :
             {folder.filePath(name),
              folder.filePath(QStringLiteral("../libexec/crv415/") + name)}) {
            const QFileInfo file(candidate);
            if (file.isFile() && file.isExecutable()) {
                return QDir::cleanPath(file.absoluteFilePath());
            }
        }
        return QCoreApplication::applicationFilePath();
    }();
    return found;
}

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kGiB = qint64(1) << 30;
// How often the memory of a call that runs on is looked at.
constexpr int kMemoryWatchMilliseconds = 100;

struct MemoryLimits {
    qint64 notice = 256 * kMiB;
    qint64 limit = 2 * kGiB;
};

MemoryLimits &Limits() {
    static MemoryLimits limits;
    return limits;
}

// "2 GiB", "300 MB" (in units of 2^20 bytes, as the options count them).
QString MemoryAmount(qint64 bytes) {
    return bytes % kGiB == 0 ? QStringLiteral("%1 GiB").arg(bytes / kGiB)
                             : QStringLiteral("%1 MB").arg(bytes / kMiB);
}

// The line the guard in the module's process writes when a thread of the module faults
// (NoteFaultsOfOtherThreads), for the module at path loaded at loadBase there.
void DescribeThreadFault(const QByteArray &errorTail, const QString &path, uintptr_t loadBase,
                         ModuleFault &fault) {
    const std::optional<OtherThreadFault> found = FindThreadFault(errorTail);
    if (!found) {
        return;
    }
    fault.inThread = true;
    fault.betweenCalls = !found->duringCall;
    fault.cause = DescribeFaultSignal(found->signal, found->code, uintptr_t(found->address));
    const QString place = DescribeCodePlaceIn(path, loadBase, uintptr_t(found->programCounter));
    if (!place.isEmpty()) {
        fault.cause += QStringLiteral(", ") + place;
    }
}

qint64 CallLimitMilliseconds(const ModuleRequest &request) {
    if (request.timeoutSeconds <= 0) {
        return -1;
    }
    return static_cast<qint64>(request.timeoutSeconds * request.waitingFactor * 1000) +
           kBeyondTheLimitMilliseconds;
}

// The routine's drawing is drawn here, and counts against its time limit.
QDeadlineTimer DrawingDeadline(const ModuleRequest &request) {
    return request.timeoutSeconds > 0 ? QDeadlineTimer(qint64(request.timeoutSeconds * 1000))
                                      : QDeadlineTimer(QDeadlineTimer::Forever);
}

} // namespace

void ModuleProcess::SetProgram(const QString &path) {
    Program() = path;
}

void ModuleProcess::SetMemoryNotice(qint64 bytes) {
    Limits().notice = bytes;
}

void ModuleProcess::SetMemoryLimit(qint64 bytes) {
    Limits().limit = bytes;
}

qint64 ModuleProcess::MemoryLimit() {
    return std::max<qint64>(0, Limits().limit);
}

bool ModuleProcess::OverMemoryLimit() {
    if (Limits().limit <= 0 || ended_) {
        return false;
    }
    if (ResidentBytes(group_) <= Limits().limit) {
        return false;
    }
    overMemoryLimit_ = true;
    EndModuleProcessGroup(group_);
    return true;
}

void ModuleProcess::NoteGrowth() {
    if (!growthNotice_.isEmpty() || residentAtLoad_ < 0 || Limits().notice <= 0 || ended_) {
        return;
    }
    const qint64 growth = ResidentBytes(group_) - residentAtLoad_;
    if (growth > Limits().notice) {
        growthNotice_ = QStringLiteral("the module's process has grown by %1 MB since it was "
                                       "loaded: memory allocated and never freed?")
                            .arg(growth / kMiB);
    }
}

namespace {

// The process started ahead for the module at that path, with the load request it was sent,
// until a load takes it.
struct AheadSlot {
    QString path;
    QByteArray load;
    std::unique_ptr<ModuleProcess> process;
};

AheadSlot &Ahead() {
    static AheadSlot slot;
    return slot;
}

ModuleRequest LoadRequest(const QString &path) {
    ModuleRequest request;
    request.kind = ModuleRequest::kLoad;
    request.path = path;
    request.timeoutSeconds = ModuleTimeoutSeconds();
    request.waitingFactor = ModuleWaitingFactor();
    return request;
}

} // namespace

ModuleProcess::StartedAhead::StartedAhead(const QString &modulePath) {
    if (modulePath.isEmpty()) {
        return;
    }
    QString reason;
    std::unique_ptr<ModuleProcess> process(new ModuleProcess);
    if (!process->Start(modulePath, &reason)) {
        return;
    }
    // Asked for at once, so that the module is loaded while the window is made; its reply
    // waits in the channel for the load that takes the process.
    process->sourcePath_ = modulePath;
    const QByteArray load = WriteFrame(LoadRequest(modulePath));
    ModuleFault ended;
    if (process->Send(load, &ended)) {
        Ahead() = {modulePath, load, std::move(process)};
    }
}

ModuleProcess::StartedAhead::~StartedAhead() {
    Ahead() = {};
}

std::unique_ptr<ModuleProcess> ModuleProcess::Load(const QString &path, QString *reason) {
    std::unique_ptr<ModuleProcess> module;
    const ModuleRequest request = LoadRequest(path);
    ModuleFault ended;
    std::optional<ModuleReply> reply;
    // Its environment was made for that module's file, and its load asked for with the same
    // limits; with others it has loaded the module for nothing, and goes.
    if (Ahead().process && Ahead().path == path) {
        if (Ahead().load == WriteFrame(request)) {
            module = std::move(Ahead().process);
        }
        Ahead() = {};
    }
    if (module) {
        reply = module->Receive(kStartMilliseconds, &ended);
    } else {
        module.reset(new ModuleProcess);
        if (!module->Start(path, reason)) {
            return nullptr;
        }
        module->sourcePath_ = path;
        reply = module->Exchange(request, &ended);
    }
    if (!reply) {
        *reason = ended.cause;
        return nullptr;
    }
    if (!reply->loaded) {
        *reason = reply->reason;
        return nullptr;
    }
    module->exports_ = reply->exports;
    module->loadBase_ = uintptr_t(reply->loadBase);
    module->residentAtLoad_ = ResidentBytes(module->group_);
    // Read here rather than sent: only a hint comes of them.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        module->exportedNames_ = crv415::ExportedNames(file.readAll());
    }
    return module;
}

bool ModuleProcess::Start(const QString &modulePath, QString *reason) {
    ChannelPair pair;
    if (!OpenChannelPair(pair)) {
        *reason = QStringLiteral("cannot open a channel to the module's process: ") +
                  QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    channel_ = pair.ours;
    const int theirs = pair.theirs;
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setProcessEnvironment(ModuleEnvironment(modulePath));
    PrepareModuleChild(process_, theirs);
    // What the module prints goes where the program's own output goes; its standard error
    // is read here too, for why its process ended.
    process_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                     [this] { TakeStandardError(); });
    // Seen from the event loop, so never while a call is waited for; a call that runs on
    // learns of it from its channel.
    endedBetweenCalls_ = QObject::connect(&process_, &QProcess::finished, &process_, [this] {
        if (calling_ || pending_ || ended_) {
            return;
        }
        const ModuleFault fault = End(QString());
        if (onEndedBetweenCalls_) {
            onEndedBetweenCalls_(fault);
        }
    });
    if (!box_.Start(process_, ModuleProgram(), {QStringLiteral("--internal-module")}, modulePath,
                    reason)) {
        CloseChannel(pair.theirs);
        return false;
    }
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
    QObject::disconnect(endedBetweenCalls_);
    replyWatch_.reset();
    CloseChannel(channel_);
    if (process_.state() != QProcess::NotRunning) {
        // A routine that runs on would not see the channel close.
        if (!pending_) {
            process_.waitForFinished(kLeaveMilliseconds);
        }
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
    // As while a call is waited for (Receive): the channel's end then tells the late reply.
    if (pending_ && !HeapMessage(callErrors_).isEmpty()) {
        EndModuleProcessGroup(group_);
    }
}

ModuleFault ModuleProcess::End(const QString &what) {
    // Its end is this one.
    QObject::disconnect(endedBetweenCalls_);
    ModuleFault fault;
    fault.processEnded = true;
    if (!what.isEmpty()) {
        fault.cause = what;
    } else {
        // A channel the module closed itself leaves the process running.
        if (!process_.waitForFinished(kLeaveMilliseconds)) {
            EndModuleProcessGroup(group_);
            process_.waitForFinished(-1);
        }
        TakeStandardError();
        int signal = 0;
        int code = 0;
        box_.HowEnded(process_, signal, code);
        // The report's start (its stack) and its end (the summary).
        fault.cause = DescribeProcessEnd(signal, code, callErrors_ + errorTail_);
        DescribeThreadFault(errorTail_, sourcePath_, loadBase_, fault);
    }
    CloseChannel(channel_);
    EndModuleProcessGroup(group_);
    process_.waitForFinished(-1);
    ended_ = fault;
    return fault;
}

std::optional<ModuleReply> ModuleProcess::Exchange(const ModuleRequest &request,
                                                   ModuleFault *ended) {
    if (!Send(WriteFrame(request), ended)) {
        return std::nullopt;
    }
    return Receive(request.kind == ModuleRequest::kLoad ? kStartMilliseconds
                                                        : CallLimitMilliseconds(request),
                   ended);
}

bool ModuleProcess::Send(const QByteArray &frame, ModuleFault *ended) {
    if (ended_) {
        *ended = *ended_;
        return false;
    }
    callErrors_.clear();
    faultedDrawing_.reset();
    sentAt_.start();
    queuedAtFirstLook_.reset();
    calling_ = true;
    if (!SendFrame(channel_, frame)) {
        *ended = End(QString());
        return false;
    }
    return true;
}

std::optional<ModuleReply> ModuleProcess::Receive(qint64 limit, ModuleFault *ended) {
    const auto received = qScopeGuard([this] { calling_ = false; });
    // A heap check that failed leaves the process unsound, whatever the guard made of the
    // abort that followed (its lock may still be taken, and the next allocation waits for
    // ever): the process is ended at once.
    const auto heapDamaged = [this] {
        process_.setReadChannel(QProcess::StandardError);
        process_.waitForReadyRead(0);
        return !HeapMessage(callErrors_).isEmpty();
    };
    QByteArray body;
    bool pastTheLimit = false;
    const FrameRead read = ReceiveFrame(channel_, body, [&] {
        if (heapDamaged()) {
            EndModuleProcessGroup(group_);
        } else if (limit >= 0 && TimeLeft(limit) <= 0) {
            pastTheLimit = true;
            EndModuleProcessGroup(group_);
        } else {
            OverMemoryLimit();
        }
    });
    std::optional<ModuleReply> reply;
    if (read == FrameRead::Read) {
        reply = ReadReply(body);
    }
    const bool aborted =
        reply && reply->fault.present && reply->fault.fault.signalNumber == SIGABRT;
    if (reply && !(aborted && heapDamaged())) {
        if (aborted) {
            DescribeAssertion(callErrors_, reply->fault.fault);
        }
        return reply;
    }
    if (heapDamaged()) {
        *ended = End(DescribeHeapDamage(HeapMessage(callErrors_)));
    } else if (overMemoryLimit_) {
        *ended = End(DescribeOverMemory(MemoryAmount(Limits().limit)));
    } else if (pastTheLimit) {
        *ended = End(DescribeUninterruptible(double(limit - kBeyondTheLimitMilliseconds) / 1000));
    } else if (read == FrameRead::Read || read == FrameRead::NotOurs) {
        *ended = End(DescribeGarbledReply());
    } else {
        *ended = End(QString());
    }
    return std::nullopt;
}

ModuleRequest ModuleProcess::CallRequest(ModuleRequest::Kind kind, size_t routine,
                                         ServiceHost *host) {
    ModuleRequest request;
    request.kind = kind;
    request.routine = static_cast<qint32>(routine);
    if (host) {
        request.snapshot = TakeSnapshot(*host);
    }
    request.timeoutSeconds = ModuleTimeoutSeconds();
    request.waitingFactor = ModuleWaitingFactor();
    return request;
}

std::optional<ModuleFault> ModuleProcess::Apply(const ModuleReply &reply, ServiceHost *host,
                                                const ModuleRequest &request,
                                                const QDeadlineTimer &deadline) {
    if (request.kind == ModuleRequest::kRoutine) {
        lastDrawing_ = DrawingOf(reply);
        if (reply.fault.present) {
            faultedDrawing_ = lastDrawing_;
        }
    }
    const bool inTime = !host || ApplyServiceCalls(reply, *host, deadline);
    NoteGrowth();
    // A call too short for the watch while it ran.
    if (OverMemoryLimit()) {
        process_.waitForFinished(-1);
        return End(DescribeOverMemory(MemoryAmount(Limits().limit)));
    }
    if (!inTime && !reply.fault.present) {
        ModuleFault late;
        late.timedOut = true;
        late.limitSeconds = request.timeoutSeconds;
        return late;
    }
    if (reply.fault.present) {
        return reply.fault.fault;
    }
    return std::nullopt;
}

std::optional<ModuleFault> ModuleProcess::Call(ModuleRequest::Kind kind, size_t routine) {
    // One call at a time crosses the channel: a call that runs on is waited for first.
    if (pending_) {
        TakeLateReply();
    }
    ServiceHost *host = CurrentServiceHost();
    const ModuleRequest request = CallRequest(kind, routine, host);
    const QDeadlineTimer deadline = DrawingDeadline(request);
    ModuleFault ended;
    const std::optional<ModuleReply> reply = Exchange(request, &ended);
    if (!reply) {
        return ended;
    }
    return Apply(*reply, host, request, deadline);
}

std::optional<ModuleFault> ModuleProcess::CallUserInit() {
    return Call(ModuleRequest::kUserInit, 0);
}

std::optional<ModuleFault> ModuleProcess::CallRoutine(size_t number) {
    return Call(ModuleRequest::kRoutine, number);
}

LoadedModule::RoutineCall ModuleProcess::CallRoutineWithin(size_t number, qint64 patience) {
    ServiceHost *host = CurrentServiceHost();
    if (pending_) {
        if (host) {
            ApplyServiceCalls(lastDrawing_, *host);
        }
        return {true, std::nullopt};
    }
    const ModuleRequest request = CallRequest(ModuleRequest::kRoutine, number, host);
    const QByteArray frame = WriteFrame(request);
    const QDeadlineTimer deadline = DrawingDeadline(request);
    if (returned_) {
        const Returned late = std::move(*returned_);
        returned_.reset();
        // Its picture is this call's when nothing it ran with has changed since; a fault is
        // told whatever changed.
        if (late.fault || late.frame == frame) {
            if (host && !ApplyServiceCalls(lastDrawing_, *host, deadline) && !late.fault) {
                ModuleFault slow;
                slow.timedOut = true;
                slow.limitSeconds = request.timeoutSeconds;
                return {false, slow};
            }
            return {false, late.fault};
        }
    }
    ModuleFault ended;
    if (!Send(frame, &ended)) {
        return {false, ended};
    }
    const qint64 limit = CallLimitMilliseconds(request);
    if (patience >= 0 && !WaitForFrame(channel_, patience)) {
        calling_ = false;
        pending_ = Pending{frame, limit};
        if (!replyWatch_) {
            replyWatch_ =
                std::make_unique<ChannelWatch>(channel_, &process_, [this] { TakeLateReply(); });
            limitTimer_.setSingleShot(true);
            QObject::connect(&limitTimer_, &QTimer::timeout, &process_, [this] { OnLimitTimer(); });
            // Its end closes the channel, which tells the late reply.
            QObject::connect(&memoryTimer_, &QTimer::timeout, &process_,
                             [this] { OverMemoryLimit(); });
        }
        replyWatch_->SetEnabled(true);
        memoryTimer_.start(kMemoryWatchMilliseconds);
        if (limit >= 0) {
            limitTimer_.start(std::chrono::milliseconds(TimeLeft(limit)));
        }
        if (host) {
            ApplyServiceCalls(lastDrawing_, *host);
        }
        return {true, std::nullopt};
    }
    const std::optional<ModuleReply> reply = Receive(limit, &ended);
    if (!reply) {
        return {false, ended};
    }
    return {false, Apply(*reply, host, request, deadline)};
}

void ModuleProcess::DrawWhatTheFaultedCallDrew() {
    ServiceHost *host = CurrentServiceHost();
    if (faultedDrawing_ && host) {
        ApplyServiceCalls(*faultedDrawing_, *host);
    }
}

qint64 ModuleProcess::TimeLeft(qint64 limit) {
    const qint64 queued = QueuedNanoseconds(process_.processId());
    if (!queuedAtFirstLook_) {
        queuedAtFirstLook_ = queued;
    }
    const qint64 waited = (queued - *queuedAtFirstLook_) / 1000000;
    return std::max<qint64>(0, limit + std::max<qint64>(0, waited) - sentAt_.elapsed());
}

void ModuleProcess::OnLimitTimer() {
    if (!pending_) {
        return;
    }
    const qint64 left = TimeLeft(pending_->limitMilliseconds);
    if (left > 0) {
        limitTimer_.start(std::chrono::milliseconds(left));
        return;
    }
    TakeLateReply();
}

void ModuleProcess::TakeLateReply() {
    if (!pending_) {
        return;
    }
    replyWatch_->SetEnabled(false);
    limitTimer_.stop();
    memoryTimer_.stop();
    const Pending pending = std::move(*pending_);
    pending_.reset();
    // The call's end is read now.
    calling_ = true;
    ModuleFault ended;
    const std::optional<ModuleReply> reply = Receive(pending.limitMilliseconds, &ended);
    Returned late{pending.frame, std::nullopt};
    if (!reply) {
        late.fault = ended;
    } else {
        // Outside a repaint what it changed reaches the window and its drawing draws nothing;
        // the next repaint shows the drawing.
        if (ServiceHost *host = CurrentServiceHost()) {
            ApplyServiceCalls(*reply, *host);
        }
        lastDrawing_ = DrawingOf(*reply);
        if (reply->fault.present) {
            late.fault = reply->fault.fault;
            faultedDrawing_ = lastDrawing_;
        }
        NoteGrowth();
    }
    returned_ = std::move(late);
    if (onLateReturn_) {
        onLateReturn_();
    }
}

} // namespace crv415
