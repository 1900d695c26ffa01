// The guard on Windows. The shape is that of the Linux guard (moduleguard_unix.cpp): a jump
// buffer set before the call, one flag that says the guarded thread is inside module code, a
// handler that jumps back only while that flag is set, and a watchdog that sends the guarded
// thread into the same path when a call overruns.
//
// The handler is a vectored exception handler: it sees an access violation, a division by
// zero, a stack overflow or an illegal instruction before any frame's handler does. It does
// not jump from inside the exception's dispatch; it points the faulting thread's context at
// a function that makes the jump, on the part of the stack below the guarded call that the
// call no longer needs, and lets the thread go on there. The watchdog does the same to the
// suspended thread. abort() reaches the guard through the C runtime's SIGABRT, exit() and its
// kin through the module's import table (moduleimports_win.cpp).
//
// What only the module's own process contains here: a call blocked inside the system that
// the watchdog cannot redirect (Sleep, a read without input), and a second stack overflow
// (the stack's guard page is spent by the first).
#include "usercode/moduleguard.h"

#include "usercode/callwatchdog.h"
#include "usercode/codeplace.h"
#include "usercode/currentexception.h"
#include "usercode/outputcapture.h"
#include "usercode/serviceinprogress.h"

#include <windows.h>

#include <io.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace crv415 {

namespace {

using guard::kInModule;
using guard::kInService;
using guard::kOutside;
using guard::state;
using guard::timeoutPending;

// What the jump carries back besides an exception code.
constexpr int kTimedOut = -2;
constexpr int kExitCalled = -1;
constexpr int kAbortCalled = SIGABRT;
// Room left between the guarded call's frame and the stack the jump runs on.
constexpr uintptr_t kJumpStackMargin = 4096;

std::atomic<uint32_t> callNumber = 0;
std::atomic<uint32_t> firedCallNumber = 0;
std::atomic<bool> firedWaiting = false;
std::atomic<int> caughtSignal = 0;
std::atomic<int> caughtCode = 0;
std::atomic<uintptr_t> caughtAddress = 0;
std::atomic<uintptr_t> caughtProgramCounter = 0;
std::atomic<const char *> exitFunction = nullptr;
std::atomic<int> exitStatus = 0;
// __builtin_setjmp's buffer: the frame, the resume address and the stack pointer.
void *jumpBack[5];
// Below the frame of the call being guarded: where the jump runs after a fault.
std::atomic<uintptr_t> jumpStack = 0;
std::atomic<bool> installed = false;
DWORD guardedThreadId = 0;
HANDLE guardedThread = nullptr;
std::atomic<int> threadFaultDescriptor = -1;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

bool OnGuardedThread() {
    return installed.load(std::memory_order_relaxed) && GetCurrentThreadId() == guardedThreadId;
}

uint32_t NextCallNumber() {
    uint32_t next = callNumber.load(std::memory_order_relaxed) + 1;
    if (next == 0) {
        next = 1;
    }
    callNumber.store(next);
    return next;
}

bool IsFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return true;
    default:
        return false;
    }
}

[[noreturn]] __attribute__((noinline)) void JumpBack(int signal) {
    caughtSignal.store(signal, std::memory_order_relaxed);
    __builtin_longjmp(jumpBack, 1);
}

[[noreturn]] void JumpBackAfterFault() {
    __builtin_longjmp(jumpBack, 1);
}

// Sends the thread whose context this is to the jump, on a stack of its own below the guarded
// call's frame: the faulting frames may have no room left (a stack overflow).
void Redirect(CONTEXT &context) {
    const uintptr_t stack =
        (jumpStack.load(std::memory_order_relaxed) - kJumpStackMargin) & ~uintptr_t(15);
    // As after a call: the return address's slot, with the callee's shadow space above it.
    context.Rsp = stack - 8;
    context.Rip = reinterpret_cast<DWORD64>(&JumpBackAfterFault);
}

uintptr_t FaultAddress(const EXCEPTION_RECORD &record) {
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
         record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2) {
        return static_cast<uintptr_t>(record.ExceptionInformation[1]);
    }
    return reinterpret_cast<uintptr_t>(record.ExceptionAddress);
}

// Only _write(): the process is about to end. The line FindThreadFault reads: the exception's
// code as the signal, the access (read, write, run) as the code, as the guard's own fault has
// them.
void WriteThreadFault(const EXCEPTION_RECORD &record) {
    const int descriptor = threadFaultDescriptor.load(std::memory_order_relaxed);
    if (descriptor < 0) {
        return;
    }
    const int access =
        record.NumberParameters >= 1 ? static_cast<int>(record.ExceptionInformation[0]) : 0;
    char line[192];
    const int length = std::snprintf(
        line, sizeof line, "\n%s signal=%lu code=%d address=0x%llx pc=0x%llx during=%d\n",
        kThreadFaultMark, static_cast<unsigned long>(record.ExceptionCode), access,
        static_cast<unsigned long long>(FaultAddress(record)),
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record.ExceptionAddress)),
        state.load(std::memory_order_relaxed) != kOutside ? 1 : 0);
    if (length > 0) {
        _write(descriptor, line, static_cast<unsigned>(length));
    }
}

LONG CALLBACK Handler(EXCEPTION_POINTERS *exception) {
    const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
    if (!IsFault(record.ExceptionCode) || state.load(std::memory_order_relaxed) == kOutside ||
        !OnGuardedThread()) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    caughtSignal.store(static_cast<int>(record.ExceptionCode), std::memory_order_relaxed);
    caughtCode.store(record.NumberParameters >= 1 ? static_cast<int>(record.ExceptionInformation[0])
                                                  : 0,
                     std::memory_order_relaxed);
    caughtAddress.store(FaultAddress(record), std::memory_order_relaxed);
    caughtProgramCounter.store(reinterpret_cast<uintptr_t>(record.ExceptionAddress),
                               std::memory_order_relaxed);
    Redirect(*exception->ContextRecord);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// A fault nothing handled, on a thread of the module's own: told before the process ends.
LONG WINAPI UnhandledFilter(EXCEPTION_POINTERS *exception) {
    if (!OnGuardedThread()) {
        WriteThreadFault(*exception->ExceptionRecord);
    }
    return previousFilter ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
    if (state.load(std::memory_order_relaxed) != kOutside && OnGuardedThread()) {
        JumpBack(kAbortCalled);
    }
    // The host's own abort: as without the guard.
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

std::chrono::nanoseconds GuardedThreadTime() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(guardedThread, &created, &exited, &kernel, &user)) {
        return {};
    }
    const auto ticks = [](const FILETIME &time) {
        return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

// Windows keeps no count of the time a thread waited for a processor.
std::chrono::nanoseconds NoQueueTime() {
    return {};
}

void InterruptGuardedThread(uint32_t call, bool waited) {
    firedWaiting.store(waited);
    firedCallNumber.store(call);
    if (SuspendThread(guardedThread) == DWORD(-1)) {
        return;
    }
    if (callNumber.load() == call) {
        if (state.load() == kInService) {
            timeoutPending.store(true, std::memory_order_relaxed);
        } else if (state.load() == kInModule) {
            CONTEXT context{};
            context.ContextFlags = CONTEXT_CONTROL;
            if (GetThreadContext(guardedThread, &context)) {
                caughtSignal.store(kTimedOut, std::memory_order_relaxed);
                Redirect(context);
                SetThreadContext(guardedThread, &context);
            }
        }
    }
    ResumeThread(guardedThread);
}

CallWatchdog &TheWatchdog() {
    static CallWatchdog watchdog({GuardedThreadTime, NoQueueTime, InterruptGuardedThread});
    return watchdog;
}

void InstallOnce() {
    if (installed.load(std::memory_order_relaxed)) {
        return;
    }
    guardedThreadId = GetCurrentThreadId();
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &guardedThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    guard::onGuardedThread = true;
    AddVectoredExceptionHandler(1, Handler);
    previousFilter = SetUnhandledExceptionFilter(UnhandledFilter);
    installed.store(true);
}

void WarnUnguardedOnce(bool nested) {
    static std::atomic<bool> warned = false;
    if (!warned.exchange(true)) {
        std::fprintf(stderr, "crv415: a call into the module %s runs without the guard\n",
                     nested ? "made while another one runs" : "from a second thread");
    }
}

void Leave(double limit) {
    state.store(kOutside);
    if (limit > 0) {
        TheWatchdog().Disarm();
    }
    ModuleCallEnded();
}

QString Address(uintptr_t address) {
    return QStringLiteral("0x%1").arg(quint64(address), 16, 16, QLatin1Char('0'));
}

ModuleFault CaughtFault(double limit, int factor) {
    ModuleFault fault;
    const int signal = caughtSignal.load(std::memory_order_relaxed);
    const uintptr_t address = caughtAddress.load(std::memory_order_relaxed);
    const QString described = TakeServiceFault(
        DescribeFaultSignal(signal, caughtCode.load(std::memory_order_relaxed), address),
        reinterpret_cast<const void *>(address));
    if (signal == kTimedOut) {
        fault.timedOut = true;
        fault.waited = firedWaiting.load();
        fault.limitSeconds = fault.waited ? factor * limit : limit;
    } else if (signal == kExitCalled) {
        fault.exited = true;
        fault.cause = QStringLiteral("%1(%2)")
                          .arg(QString::fromLatin1(exitFunction.load()))
                          .arg(exitStatus.load());
    } else {
        fault.cause = described;
        fault.signalNumber = signal;
        if (signal != kAbortCalled) {
            fault.place = DescribeCodePlace(caughtProgramCounter.load(std::memory_order_relaxed));
        }
    }
    return fault;
}

} // namespace

void NoteFaultsOfOtherThreads(int descriptor) {
    threadFaultDescriptor.store(descriptor);
}

QString DescribeFaultSignal(int signal, int code, uintptr_t address) {
    switch (static_cast<DWORD>(signal)) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
        return (code == 1   ? QStringLiteral("access violation writing address ")
                : code == 8 ? QStringLiteral("access violation running code at address ")
                            : QStringLiteral("access violation at address ")) +
               Address(address);
    case EXCEPTION_STACK_OVERFLOW:
        return QStringLiteral("stack overflow (a recursion that never ends?)");
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return QStringLiteral("integer division by zero");
    case EXCEPTION_INT_OVERFLOW:
        return QStringLiteral("integer overflow");
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        return QStringLiteral("floating-point division by zero");
    case EXCEPTION_FLT_INVALID_OPERATION:
        return QStringLiteral("arithmetic fault");
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
        return QStringLiteral("illegal instruction at address ") + Address(address);
    case EXCEPTION_DATATYPE_MISALIGNMENT:
        return QStringLiteral("misaligned access at address ") + Address(address);
    default:
        break;
    }
    if (signal == kAbortCalled) {
        return QStringLiteral("abort() was called (an assert that failed?)");
    }
    return QStringLiteral("exception 0x%1").arg(QString::number(quint32(signal), 16));
}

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
    // The C runtime puts SIGABRT back to its default before it calls the handler.
    std::signal(SIGABRT, OnAbort);
    const double limit = ModuleTimeoutSeconds();
    const int factor = ModuleWaitingFactor();
    ModuleCallBegins();
    volatile char here = 0;
    jumpStack.store(reinterpret_cast<uintptr_t>(&here), std::memory_order_relaxed);
    if (__builtin_setjmp(jumpBack) == 0) {
        timeoutPending.store(false, std::memory_order_relaxed);
        const uint32_t number = NextCallNumber();
        state.store(kInModule);
        if (limit > 0) {
            TheWatchdog().Arm(limit, factor, number);
        }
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
    Leave(limit);
    return CaughtFault(limit, factor);
}

void guard::AbandonCall() {
    JumpBack(kTimedOut);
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
