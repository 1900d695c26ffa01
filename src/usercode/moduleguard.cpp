// The guard around every call into the module. The shape follows the crash recovery
// contexts of compilers that run plug-ins in process: a jump buffer set before the call, one
// flag that says the guarded thread is inside module code, handlers installed once on an
// alternate stack that jump back only while that flag is set, and a watchdog thread that
// signals the guarded thread into the same path when a call overruns.
//
// Everything the handler touches is a sig_atomic_t, the jump buffer or a saved action, so
// the handler stays async-signal-safe.
#include "usercode/moduleguard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace crv415 {

namespace {

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What the watchdog sends to interrupt a call that overran.
constexpr int kTimeoutSignal = SIGUSR2;

enum : int { kOutside = 0, kInModule = 1, kInService = 2 };

volatile sig_atomic_t state = kOutside;
// Numbers the guarded calls, so that a watchdog signal meant for a call that has already
// returned is ignored by the next one.
volatile sig_atomic_t callNumber = 0;
volatile sig_atomic_t firedCallNumber = -1;
volatile sig_atomic_t timeoutPending = 0;
volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t caughtCode = 0;
void *volatile caughtAddress = nullptr;
sigjmp_buf jumpBack;
pthread_t guardedThread;
bool installed = false;
std::array<struct sigaction, kFaultSignals.size()> previousActions{};
double timeoutSeconds = 3;

bool OnGuardedThread() {
    return installed && pthread_equal(pthread_self(), guardedThread) != 0;
}

[[noreturn]] void JumpBack(int signal) {
    caughtSignal = signal;
    siglongjmp(jumpBack, 1);
}

void Handler(int signal, siginfo_t *info, void *) {
    const bool inModuleCode = state != kOutside && OnGuardedThread();
    if (signal == kTimeoutSignal) {
        if (!inModuleCode || firedCallNumber != callNumber) {
            return;
        }
        if (state == kInService) {
            timeoutPending = 1;
            return;
        }
        JumpBack(signal);
    }
    if (inModuleCode) {
        caughtCode = info ? info->si_code : 0;
        caughtAddress = info ? info->si_addr : nullptr;
        JumpBack(signal);
    }
    // The host's own fault: it does what it would have done without the guard. A fault of an
    // instruction happens again when the handler returns; a signal that was sent (abort, raise,
    // kill) is sent again.
    for (size_t i = 0; i < kFaultSignals.size(); ++i) {
        if (kFaultSignals[i] == signal) {
            sigaction(signal, &previousActions[i], nullptr);
        }
    }
    if (!info || info->si_code <= 0) {
        raise(signal);
    }
}

void InstallOnce() {
    if (installed) {
        return;
    }
    guardedThread = pthread_self();
    // A module that overflows its stack faults on the guard page; the handler needs a stack
    // of its own to run at all.
    static std::vector<char> alternateStack(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (size_t i = 0; i < kFaultSignals.size(); ++i) {
        sigaction(kFaultSignals[i], &action, &previousActions[i]);
    }
    sigaction(kTimeoutSignal, &action, nullptr);
    installed = true;
}

// Waits beside the guarded thread while a call runs, and interrupts the call once it has
// overrun. Idle, it sleeps until the next call starts.
class Watchdog {
public:
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Arm(double seconds, sig_atomic_t call) {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Run(); });
            }
            active_ = true;
            call_ = call;
            deadline_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
        }
        wake_.notify_one();
    }

    // The watchdog is not woken: it finds the call gone when its deadline comes.
    void Disarm() {
        std::lock_guard lock(mutex_);
        active_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;

    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!active_) {
                wake_.wait(lock);
                continue;
            }
            const sig_atomic_t call = call_;
            const auto over = [this, call] { return stop_ || !active_ || call_ != call; };
            if (wake_.wait_until(lock, deadline_, over)) {
                continue;
            }
            firedCallNumber = call;
            pthread_kill(guardedThread, kTimeoutSignal);
            // One signal per call: the call ends with it, or at the end of the service it is in.
            wake_.wait(lock, over);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    bool active_ = false;
    sig_atomic_t call_ = 0;
    Clock::time_point deadline_;
};

Watchdog &TheWatchdog() {
    static Watchdog watchdog;
    return watchdog;
}

void Leave(double limit) {
    state = kOutside;
    if (limit > 0) {
        TheWatchdog().Disarm();
    }
}

QString Address(void *address) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(address), 16);
}

QString DescribeSignal(int signal, int code, void *address) {
    switch (signal) {
    case SIGSEGV:
        return QStringLiteral("segmentation fault at address ") + Address(address);
    case SIGBUS:
        return QStringLiteral("bus error at address ") + Address(address);
    case SIGILL:
        return QStringLiteral("illegal instruction at address ") + Address(address);
    case SIGABRT:
        return QStringLiteral("abort() was called");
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

void CallRoutine(void *routine) {
    reinterpret_cast<void (*)()>(routine)();
}

} // namespace

std::optional<ModuleFault> CallModule(void (*call)(void *), void *context) {
    InstallOnce();
    if (state != kOutside || !OnGuardedThread()) {
        call(context);
        return std::nullopt;
    }
    const double limit = timeoutSeconds;
    if (sigsetjmp(jumpBack, 1) == 0) {
        timeoutPending = 0;
        callNumber = callNumber + 1;
        state = kInModule;
        if (limit > 0) {
            TheWatchdog().Arm(limit, callNumber);
        }
        try {
            call(context);
        } catch (...) {
            Leave(limit);
            throw;
        }
        Leave(limit);
        return std::nullopt;
    }
    Leave(limit);
    ModuleFault fault;
    if (caughtSignal == kTimeoutSignal) {
        fault.timedOut = true;
        fault.limitSeconds = limit;
    } else {
        fault.signal = DescribeSignal(caughtSignal, caughtCode, caughtAddress);
    }
    return fault;
}

std::optional<ModuleFault> CallModule(void (*routine)()) {
    return CallModule(CallRoutine, reinterpret_cast<void *>(routine));
}

void SetModuleTimeout(double seconds) {
    timeoutSeconds = seconds > 0 ? seconds : 0;
}

double ModuleTimeout() {
    return timeoutSeconds;
}

QString DescribeModuleFault(const QString &routine, const ModuleFault &fault) {
    if (fault.timedOut) {
        return QStringLiteral("%1 did not return within %2 s")
            .arg(routine, QString::number(fault.limitSeconds));
    }
    return QStringLiteral("%1 stopped: %2").arg(routine, fault.signal);
}

ServiceScope::ServiceScope() : entered_(state == kInModule && OnGuardedThread()) {
    if (entered_) {
        state = kInService;
    }
}

ServiceScope::~ServiceScope() {
    if (!entered_) {
        return;
    }
    state = kInModule;
    if (timeoutPending) {
        JumpBack(kTimeoutSignal);
    }
}

} // namespace crv415
