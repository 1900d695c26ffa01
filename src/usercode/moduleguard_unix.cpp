// The guard around every call into the module. The shape follows the crash recovery
// contexts of compilers that run plug-ins in process: a jump buffer set before the call, one
// flag that says the guarded thread is inside module code, handlers on an alternate stack
// that jump back only while that flag is set, and a watchdog thread that signals the guarded
// thread into the same path when a call overruns.
//
// Everything the handler touches is a lock-free atomic, the jump buffer or a saved action,
// so the handler stays async-signal-safe. Naming the place of a fault (codeplace.h) reads
// files and allocates, so it happens after the jump, never in the handler.
#include "usercode/moduleguard.h"

#include "usercode/callwatchdog.h"
#include "usercode/codeplace.h"
#include "usercode/currentexception.h"
#include "usercode/moduleexports.h"
#include "usercode/outputcapture.h"
#include "usercode/serviceinprogress.h"

#include <cerrno>
#include <cxxabi.h>
#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <vector>

namespace crv415 {

namespace {

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What the watchdog sends to interrupt a call that overran.
constexpr int kTimeoutSignal = SIGUSR2;
// What the jump carries back when the module called one of the exit functions.
constexpr int kExitCalled = -1;

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uintptr_t>::is_always_lock_free);
static_assert(std::atomic<const char *>::is_always_lock_free);

using guard::kInModule;
using guard::kInService;
using guard::kOutside;
using guard::state;
using guard::timeoutPending;

// Numbers the guarded calls, so that a watchdog signal meant for a call that has already
// returned is ignored by the next one. 0 means "no call" and is never a call's number.
std::atomic<uint32_t> callNumber = 0;
std::atomic<uint32_t> firedCallNumber = 0;
// Set with firedCallNumber: the call had used less than its limit of processor time.
std::atomic<bool> firedWaiting = false;
std::atomic<int> caughtSignal = 0;
std::atomic<int> caughtCode = 0;
std::atomic<uintptr_t> caughtAddress = 0;
std::atomic<uintptr_t> caughtProgramCounter = 0;
std::atomic<const char *> exitFunction = nullptr;
std::atomic<int> exitStatus = 0;
// Set with sigsetjmp(..., 0): CallModule saves and restores the signal mask itself.
sigjmp_buf jumpBack;
pthread_t guardedThread;
// The guarded thread's processor-time clock (the monotonic clock where there is none), and
// the file of its scheduler statistics.
clockid_t guardedThreadClock = CLOCK_MONOTONIC;
std::array<char, 64> queueStatisticsPath{};
std::atomic<bool> installed = false;
std::array<struct sigaction, kFaultSignals.size()> previousActions{};
struct sigaction guardAction {};
stack_t alternateStack{};
sigset_t neededSignals;
// The lowest address of the guarded thread's stack; a fault just below it is an overflow.
uintptr_t stackLow = 0;

bool OnGuardedThread() {
    return installed.load(std::memory_order_relaxed) &&
           pthread_equal(pthread_self(), guardedThread) != 0;
}

uint32_t NextCallNumber() {
    uint32_t next = callNumber.load(std::memory_order_relaxed) + 1;
    if (next == 0) {
        next = 1;
    }
    callNumber.store(next);
    return next;
}

uintptr_t ProgramCounter(const void *context) {
    if (!context) {
        return 0;
    }
    const auto *machine = static_cast<const ucontext_t *>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(machine->uc_mcontext.pc);
#else
    Q_UNUSED(machine);
    return 0;
#endif
}

// Where a fault of another thread than the guarded one is told (NoteFaultsOfOtherThreads).
std::atomic<int> threadFaultDescriptor = -1;

// Only write(): the process is about to end, and nothing else is safe in the handler.
void WriteThreadFault(int signal, const siginfo_t *info, uintptr_t programCounter) {
    const int descriptor = threadFaultDescriptor.load(std::memory_order_relaxed);
    if (descriptor < 0 || signal == kTimeoutSignal) {
        return;
    }
    std::array<char, 160> line{};
    size_t length = 0;
    const auto text = [&](const char *part) {
        while (*part && length < line.size()) {
            line[length++] = *part++;
        }
    };
    const auto number = [&](unsigned long long value, unsigned base) {
        std::array<char, 24> digits{};
        size_t count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value != 0 && count < digits.size());
        while (count > 0 && length < line.size()) {
            line[length++] = digits[--count];
        }
    };
    text("\n");
    text(kThreadFaultMark);
    text(" signal=");
    number(static_cast<unsigned>(signal), 10);
    text(" code=");
    const int code = info ? info->si_code : 0;
    text(code < 0 ? "-" : "");
    number(static_cast<unsigned>(code < 0 ? -code : code), 10);
    text(" address=0x");
    number(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, 16);
    text(" pc=0x");
    number(programCounter, 16);
    text(state.load(std::memory_order_relaxed) != kOutside ? " during=1\n" : " during=0\n");
    while (write(descriptor, line.data(), length) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void JumpBack(int signal) {
    caughtSignal.store(signal, std::memory_order_relaxed);
    siglongjmp(jumpBack, 1);
}

// The signal handler, for the fault signals and the watchdog's signal.
//
// What a jump back skips: every frame between the guarded call and the fault, the module's
// and, for a fault inside a service, the host service's, without running their destructors
// or unlocking what they hold. That is why a timeout waits for the end of a service (no host
// frame, toolkit state or host lock is ever skipped for it), why services copy module
// memory before they call the toolkit (a fault in a service strikes before the toolkit is
// entered), and why a fault inside a C library function the module called (malloc, printf)
// can leave that function's lock taken: the next call of it from this thread then waits
// forever. Out of reach in process; the recovery file covers it.
//
// Why the mask is saved: the kernel blocks the signal being handled while the handler runs
// (and SA_NODEFER is not set, so that a second fault inside the handler ends the program),
// and the jump leaves it blocked, so the next fault of the same kind would kill the program.
// CallModule keeps the mask of the call's start (with the guard's signals unblocked) and puts
// it back after the jump.
//
// Nested calls and other threads: a call made while a guarded call runs (a service that ran
// the event loop) or from another thread than the first caller's is made unguarded, because
// there is one jump buffer and one flag; the first such call says so on standard error. A
// fault signal on another thread reaches the handler, finds that it is not the guarded thread
// and ends the program as without the guard.
void Handler(int signal, siginfo_t *info, void *context) {
    const bool inModuleCode =
        state.load(std::memory_order_relaxed) != kOutside && OnGuardedThread();
    if (signal == kTimeoutSignal) {
        if (!inModuleCode || firedCallNumber.load() != callNumber.load()) {
            return;
        }
        if (state.load(std::memory_order_relaxed) == kInService) {
            timeoutPending.store(true, std::memory_order_relaxed);
            return;
        }
        // Where the routine was, for the box.
        caughtProgramCounter.store(ProgramCounter(context), std::memory_order_relaxed);
        JumpBack(signal);
    }
    if (inModuleCode) {
        caughtCode.store(info ? info->si_code : 0, std::memory_order_relaxed);
        caughtAddress.store(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0,
                            std::memory_order_relaxed);
        caughtProgramCounter.store(ProgramCounter(context), std::memory_order_relaxed);
        JumpBack(signal);
    }
    if (!OnGuardedThread()) {
        WriteThreadFault(signal, info, ProgramCounter(context));
    }
    // The host's own fault, or one on a thread of the module's: it does what it would have
    // done without the guard. A fault of an instruction happens again when the handler
    // returns; a signal that was sent (abort, raise, kill) is sent again.
    for (size_t i = 0; i < kFaultSignals.size(); ++i) {
        if (kFaultSignals[i] == signal) {
            guard::RealSigaction(signal, &previousActions[i], nullptr);
        }
    }
    if (!info || info->si_code <= 0) {
        raise(signal);
    }
}

uintptr_t LowestStackAddress() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return 0;
    }
    void *address = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    return reinterpret_cast<uintptr_t>(address);
}

void InstallOnce() {
    if (installed.load(std::memory_order_relaxed)) {
        return;
    }
    guardedThread = pthread_self();
    guard::onGuardedThread = true;
    clockid_t threadClock{};
    if (pthread_getcpuclockid(guardedThread, &threadClock) == 0) {
        guardedThreadClock = threadClock;
    }
    std::snprintf(queueStatisticsPath.data(), queueStatisticsPath.size(),
                  "/proc/self/task/%d/schedstat", static_cast<int>(gettid()));
    stackLow = LowestStackAddress();
    // A module that overflows its stack faults on the guard page; the handler needs a stack
    // of its own to run at all.
    static std::vector<char> stack(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    alternateStack.ss_sp = stack.data();
    alternateStack.ss_size = stack.size();
    alternateStack.ss_flags = 0;

    guardAction.sa_sigaction = Handler;
    sigemptyset(&guardAction.sa_mask);
    guardAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&neededSignals);
    sigaddset(&neededSignals, kTimeoutSignal);
    for (size_t i = 0; i < kFaultSignals.size(); ++i) {
        guard::RealSigaction(kFaultSignals[i], &guardAction, &previousActions[i]);
        sigaddset(&neededSignals, kFaultSignals[i]);
    }
    installed.store(true);
}

// Undoes what an earlier call of the module (or anything else) did to the guard's handlers
// and its alternate stack: its own handlers, SIG_DFL or SIG_IGN on a fault signal, a disabled
// or replaced alternate stack. Seven system calls, each costing microseconds on a busy
// machine, so only after a change: the program's sigaction(), signal() and sigaltstack()
// (moduleexports.h) say when there was one.
void PutHandlersBack() {
    if (!guard::signalStateChanged.exchange(false, std::memory_order_relaxed)) {
        return;
    }
    guard::RealSigaltstack(&alternateStack, nullptr);
    for (const int signal : kFaultSignals) {
        guard::RealSigaction(signal, &guardAction, nullptr);
    }
    guard::RealSigaction(kTimeoutSignal, &guardAction, nullptr);
}

void WarnUnguardedOnce(bool nested) {
    static std::atomic<bool> warned = false;
    if (!warned.exchange(true)) {
        std::fprintf(stderr, "crv415: a call into the module %s runs without the guard\n",
                     nested ? "made while another one runs" : "from a second thread");
    }
}

// The processor time the guarded thread has used. The watchdog reads it from its own
// thread, so a call pays nothing for it.
std::chrono::nanoseconds GuardedThreadTime() {
    timespec time{};
    if (clock_gettime(guardedThreadClock, &time) != 0) {
        return {};
    }
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

// The time the guarded thread has spent ready to run while it waited for a processor, from the
// scheduler's statistics ("<processor ns> <queue ns> <time slices>"). 0 where the system keeps
// none: waiting for the processor then counts as waiting.
std::chrono::nanoseconds GuardedThreadQueueTime() {
    const int file = open(queueStatisticsPath.data(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    std::array<char, 96> text{};
    const ssize_t length = read(file, text.data(), text.size() - 1);
    close(file);
    unsigned long long processor = 0;
    unsigned long long queue = 0;
    if (length <= 0 || std::sscanf(text.data(), "%llu %llu", &processor, &queue) != 2) {
        return {};
    }
    return std::chrono::nanoseconds(queue);
}

void InterruptGuardedThread(uint32_t call, bool waited) {
    firedWaiting.store(waited);
    firedCallNumber.store(call);
    pthread_kill(guardedThread, kTimeoutSignal);
}

CallWatchdog &TheWatchdog() {
    static CallWatchdog watchdog(
        {GuardedThreadTime, GuardedThreadQueueTime, InterruptGuardedThread});
    return watchdog;
}

void Leave(double limit) {
    state.store(kOutside);
    if (limit > 0) {
        TheWatchdog().Disarm();
    }
    ModuleCallEnded();
}

QString Address(uintptr_t address) {
    return QStringLiteral("0x") + QString::number(quintptr(address), 16);
}

// A fault within reach of the lowest page the stack may grow to: the kernel keeps a gap of
// 1 MiB (stack_guard_gap) below it.
bool IsStackOverflow(uintptr_t address) {
    constexpr uintptr_t kGap = uintptr_t(1) << 20;
    constexpr uintptr_t kAbove = 64 * 1024;
    return stackLow > kGap && address + kGap >= stackLow && address < stackLow + kAbove;
}

} // namespace

void NoteFaultsOfOtherThreads(int descriptor) {
    threadFaultDescriptor.store(descriptor);
}

QString DescribeFaultSignal(int signal, int code, uintptr_t address) {
    switch (signal) {
    case SIGSEGV:
        if (IsStackOverflow(address)) {
            return QStringLiteral("stack overflow (a recursion that never ends?)");
        }
        return QStringLiteral("segmentation fault at address ") + Address(address);
    case SIGBUS:
        return QStringLiteral("bus error at address ") + Address(address);
    case SIGILL:
        return QStringLiteral("illegal instruction at address ") + Address(address);
    case SIGABRT:
        return QStringLiteral("abort() was called (an assert that failed?)");
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return QStringLiteral("integer division by zero");
        case FPE_INTOVF:
            return QStringLiteral("integer overflow");
        case FPE_FLTDIV:
            return QStringLiteral("floating-point division by zero");
        default:
            return QStringLiteral("arithmetic fault");
        }
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

namespace {

ModuleFault CaughtFault(double limit, int factor) {
    ModuleFault fault;
    const int signal = caughtSignal.load(std::memory_order_relaxed);
    const uintptr_t address = caughtAddress.load(std::memory_order_relaxed);
    // Taken for every fault, so that the next one starts without this one's service.
    const QString described = TakeServiceFault(
        DescribeFaultSignal(signal, caughtCode.load(std::memory_order_relaxed), address),
        reinterpret_cast<const void *>(address));
    if (signal == kTimeoutSignal) {
        fault.timedOut = true;
        fault.waited = firedWaiting.load();
        fault.limitSeconds = fault.waited ? factor * limit : limit;
        fault.place = DescribeCodePlace(caughtProgramCounter.load(std::memory_order_relaxed));
    } else if (signal == kExitCalled) {
        fault.exited = true;
        fault.cause = QStringLiteral("%1(%2)")
                          .arg(QString::fromLatin1(exitFunction.load()))
                          .arg(exitStatus.load());
    } else {
        fault.cause = described;
        fault.signalNumber = signal;
        fault.place = DescribeCodePlace(caughtProgramCounter.load(std::memory_order_relaxed));
    }
    return fault;
}

} // namespace

void PrepareGuard() {
    InstallOnce();
}

std::optional<ModuleFault> CallModule(void (*call)(void *), void *context) {
    InstallOnce();
    if (state.load(std::memory_order_relaxed) != kOutside || !OnGuardedThread()) {
        WarnUnguardedOnce(OnGuardedThread());
        call(context);
        return std::nullopt;
    }
    PutHandlersBack();
    // The signals the guard needs are unblocked for the call, whatever a module blocked
    // before; the mask is saved here rather than by sigsetjmp, in the same system call.
    static sigset_t callMask;
    pthread_sigmask(SIG_UNBLOCK, &neededSignals, &callMask);
    const double limit = ModuleTimeoutSeconds();
    const int factor = ModuleWaitingFactor();
    ModuleCallBegins();
    if (sigsetjmp(jumpBack, 0) == 0) {
        timeoutPending.store(false, std::memory_order_relaxed);
        const uint32_t number = NextCallNumber();
        state.store(kInModule);
        if (limit > 0) {
            TheWatchdog().Arm(limit, factor, number);
        }
        // Free on a call that throws nothing: the table-driven unwinder adds no instruction
        // to the path that returns. The handler ends before the call is left, because the
        // exception object's destructor is the module's code too.
        QString exception;
        try {
            call(context);
        } catch (...) {
            exception = DescribeCurrentException();
        }
        Leave(limit);
        if (exception.isNull()) {
            return std::nullopt;
        }
        ModuleFault fault;
        fault.cause = exception;
        return fault;
    }
    for (const int signal : kFaultSignals) {
        sigdelset(&callMask, signal);
    }
    sigdelset(&callMask, kTimeoutSignal);
    pthread_sigmask(SIG_SETMASK, &callMask, nullptr);
    Leave(limit);
    return CaughtFault(limit, factor);
}

void guard::AbandonCall() {
    // Stopped in a service: the host's code, no place of the module's.
    caughtProgramCounter.store(0, std::memory_order_relaxed);
    JumpBack(kTimeoutSignal);
}

void guard::LeaveForExit(const char *function, int status) {
    if (state.load(std::memory_order_relaxed) != kInModule || !OnGuardedThread()) {
        return;
    }
    exitFunction.store(function);
    exitStatus.store(status);
    JumpBack(kExitCalled);
}

} // namespace crv415
