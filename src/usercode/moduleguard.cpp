// The guard around every call into the module. The shape follows the crash recovery
// contexts of compilers that run plug-ins in process: a jump buffer set before the call, one
// flag that says the guarded thread is inside module code, handlers installed once on an
// alternate stack that jump back only while that flag is set, and a watchdog thread that
// signals the guarded thread into the same path when a call overruns.
//
// Everything the handler touches is a sig_atomic_t, the jump buffer or a saved action, so
// the handler stays async-signal-safe.
#include "usercode/moduleguard.h"

#include "usercode/outputcapture.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace crv415 {

namespace guard {
volatile sig_atomic_t state = kOutside;
volatile sig_atomic_t timeoutPending = 0;
thread_local bool onGuardedThread = false;
} // namespace guard

namespace {

constexpr std::array<int, 5> kFaultSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What the watchdog sends to interrupt a call that overran.
constexpr int kTimeoutSignal = SIGUSR2;

using guard::kInModule;
using guard::kInService;
using guard::kOutside;
using guard::state;
using guard::timeoutPending;

// Numbers the guarded calls, so that a watchdog signal meant for a call that has already
// returned is ignored by the next one.
volatile sig_atomic_t callNumber = 0;
volatile sig_atomic_t firedCallNumber = -1;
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
    guard::onGuardedThread = true;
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
// overrun. A call arms it by writing three atomics and wakes it only when it sleeps for want
// of a call: a thread woken at the start and end of every call would cost each call more
// than the call itself. Busy, the watchdog wakes at the deadline of the call it last saw,
// finds the call that runs then, and sleeps on to that call's deadline.
class Watchdog {
public:
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            idle_ = false;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Arm(double seconds, sig_atomic_t call) {
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
        limit_.store(std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(seconds))
                         .count());
        started_.store(Clock::now().time_since_epoch().count());
        call_.store(call);
        // Paired with Run's store of idle_ and load of call_: one of the two sees the other.
        if (idle_.load()) {
            std::lock_guard lock(mutex_);
            idle_ = false;
            wake_.notify_one();
        }
    }

    void Disarm() { call_.store(0); }

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point Deadline() const {
        return Clock::time_point(Clock::duration(started_.load() + limit_.load()));
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const sig_atomic_t call = call_.load();
            if (call == 0) {
                idle_ = true;
                if (call_.load() != 0) {
                    idle_ = false;
                    continue;
                }
                wake_.wait(lock, [this] { return stop_ || !idle_; });
                continue;
            }
            if (wake_.wait_until(lock, Deadline(), [this] { return stop_; })) {
                break;
            }
            if (call_.load() != call || Clock::now() < Deadline()) {
                continue;
            }
            firedCallNumber = call;
            pthread_kill(guardedThread, kTimeoutSignal);
            // One signal per call: the call ends with it, or at the end of the service it is in.
            while (!stop_ && call_.load() == call) {
                wake_.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stop_ = false;
    std::atomic<bool> idle_ = false;
    std::atomic<sig_atomic_t> call_ = 0;
    std::atomic<Clock::rep> started_ = 0;
    std::atomic<Clock::rep> limit_ = 0;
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
    ModuleCallEnded();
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
    ModuleCallBegins();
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

QString DescribeModuleFault(const QString &routine, const ModuleFault &fault) {
    if (fault.timedOut) {
        return QStringLiteral("%1 did not return within %2 s")
            .arg(routine, QString::number(fault.limitSeconds));
    }
    return QStringLiteral("%1 stopped: %2").arg(routine, fault.signal);
}

void guard::AbandonCall() {
    JumpBack(kTimeoutSignal);
}

} // namespace crv415
