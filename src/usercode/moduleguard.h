#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace crv415 {

// Why a call into the module did not return by itself.
struct ModuleFault {
    // What happened, in words: "segmentation fault at address 0x0", "abort() was called (an
    // assert that failed?)", "exception std::out_of_range: vector::_M_range_check ...",
    // "exit(3)"; empty for a timeout.
    QString cause;
    // Set when the watchdog interrupted a call that overran its time limit: limitSeconds of
    // processor time, or, with waited set, limitSeconds (the waiting factor times the limit)
    // of waiting, neither computing nor ready to compute.
    bool timedOut = false;
    bool waited = false;
    double limitSeconds = 0;
    // Set when the module called exit(), _Exit(), _exit() or quick_exit(); cause says which.
    bool exited = false;
    // The fault signal that abandoned the call, 0 for anything else.
    int signalNumber = 0;
    // Set when a thread of the module's own faulted, which ended the module's process
    // (processEnded is set too), while the call ran or, with betweenCalls, before it; cause
    // says how.
    bool inThread = false;
    bool betweenCalls = false;
    // Set when the module's process (moduleprocess.h) ended; cause then says how, in the
    // words of the whole sentence after the routine's name.
    bool processEnded = false;
    // Where in the module the fault struck, "at DrawSpline+0x2a (mycurves.c:54)", when the
    // faulting instruction lies in a module's code; empty otherwise.
    QString place;
};

// Runs call(context) on the GUI thread so that whatever the module does there costs the
// program nothing it can contain: a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// raised while the call runs, in the module or in a host service it called, abandons the
// call and returns the fault; so do a C++ exception that leaves the call, a call of exit(),
// _Exit(), _exit() or quick_exit() from the module, and a call that has not returned within
// the time limit. A fault outside a guarded call still ends the program as it would without
// the guard.
//
// The first call names the calling thread the guarded one. Every call unblocks the signals
// the guard needs, and puts its handlers and its alternate signal stack back in place after
// anything changed them through sigaction(), signal() or sigaltstack(), so that what a module
// did in an earlier call cannot switch the guard off. Calls from any
// other thread, and calls made while a guarded call runs, are made unguarded (said once on
// standard error).
//
// What an abandoned call leaves behind: the module's own state is as the fault left it, and
// memory the call allocated in host services may leak. Nothing is contained when the module
// writes over the host's memory, or faults or ends the process in a thread of its own.
std::optional<ModuleFault> CallModule(void (*call)(void *), void *context);

// A routine without arguments, the drawing routines' shape.
std::optional<ModuleFault> CallModule(void (*routine)());

// Takes the calling thread as the guarded one and installs the guard's handlers now, as the
// first guarded call would: the module's process does it while it waits for its first request.
void PrepareGuard();

// The longest time limit the guard can keep, in seconds (about 11.5 days).
constexpr double kMaxModuleTimeoutSeconds = 1e6;

// A call that waits (sleeps, reads, waits for a lock) uses no processor time; it is stopped
// once it has waited waitingFactor times its time limit. The window program stops it at the
// limit itself, so that a window never stays frozen longer than its limit; the headless
// commands allow this many times the limit, so that a module whose output waits for a
// starved reader on a loaded machine keeps its verdict.
constexpr int kHeadlessWaitingFactor = 10;

// The time limit of one call: the processor time, in seconds, that the guarded thread may
// spend in it. The time the thread spends ready to run while other programs have the
// processors does not count, so that a call on a busy machine is not taken for a hang; time
// spent waiting for anything else counts against a second limit, waitingFactor times this
// one. 0 or less turns the watchdog off. Default 3, waiting factor 1. False, with the limit
// unchanged, for a value the guard cannot keep: not a number, or more than
// kMaxModuleTimeoutSeconds.
bool SetModuleTimeout(double seconds, int waitingFactor = 1);
// The limit and waiting factor set last.
double ModuleTimeoutSeconds();
int ModuleWaitingFactor();

// A fault signal on another thread than the guarded one still ends the process; once this is
// set, it first writes one line to descriptor: kThreadFaultMark, then "signal=11 code=1
// address=0x0 during=1" (during: while a guarded call ran). For the module's process, whose
// standard error the window reads.
inline constexpr char kThreadFaultMark[] = "crv415 thread fault:";
void NoteFaultsOfOtherThreads(int descriptor);

// What that line says, found in text (the end of what the process wrote there).
struct OtherThreadFault {
    int signal = 0;
    int code = 0;
    uint64_t address = 0;
    // The faulting instruction.
    uint64_t programCounter = 0;
    // Whether a guarded call was running at the time.
    bool duringCall = false;
};
std::optional<OtherThreadFault> FindThreadFault(const QByteArray &text);

// "segmentation fault at address 0x0", "integer division by zero", for a fault signal.
QString DescribeFaultSignal(int signal, int code, uintptr_t address);

// The guard's state, shared with the signal handler; only ServiceScope below reads it here.
namespace guard {
enum : int { kOutside = 0, kInModule = 1, kInService = 2 };
// Read by the signal handler, so they must be free of locks.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
extern std::atomic<int> state;
extern std::atomic<bool> timeoutPending;
// True on the thread whose calls are guarded.
extern thread_local bool onGuardedThread;
// Leaves the call for the timeout that struck while a service ran.
[[noreturn]] void AbandonCall();
// Leaves the call when the module called an exit function (named by function) while a call
// runs on the guarded thread; returns otherwise.
void LeaveForExit(const char *function, int status);
} // namespace guard

// Held by every host service for the length of its work. A timeout that strikes while a
// service runs waits until the service is done, so the call is never abandoned inside the
// toolkit or with a host lock held; a fault signal inside a service (a bad pointer the
// module handed over) is still contained at once, which is why services copy module memory
// before any toolkit call.
//
// Inline, because every service call of a module pays for it. Relaxed stores with signal
// fences are enough, and cost no instruction: the only other reader is the signal handler on
// this same thread.
class ServiceScope {
public:
    ServiceScope()
        : entered_(guard::state.load(std::memory_order_relaxed) == guard::kInModule &&
                   guard::onGuardedThread) {
        if (entered_) {
            guard::state.store(guard::kInService, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
    }
    ~ServiceScope() {
        if (entered_) {
            std::atomic_signal_fence(std::memory_order_seq_cst);
            guard::state.store(guard::kInModule, std::memory_order_relaxed);
            if (guard::timeoutPending.load(std::memory_order_relaxed)) {
                guard::AbandonCall();
            }
        }
    }
    ServiceScope(const ServiceScope &) = delete;
    ServiceScope &operator=(const ServiceScope &) = delete;

private:
    bool entered_;
};

} // namespace crv415
