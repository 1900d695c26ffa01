// The functions of the C library that the program defines again and exports to modules (see
// moduleexports.h). The exit functions return to the guard when the module calls them while
// a call runs; the signal functions only note that the guard's signal state may have changed.
// Every other call, the program's own and the toolkit's included, goes on unchanged.
//
// Not covered: calls the C library makes inside itself (exit from err() or error()), the
// obsolete sigset() and bsd_signal(), and a module that makes the system calls itself.
#include "usercode/moduleexports.h"

#include "usercode/moduleguard.h"

#include <dlfcn.h>

#include <cstdlib>

namespace crv415::guard {

std::atomic<bool> signalStateChanged = true;

namespace {

template <typename Function>
Function Next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ExitFunction = void (*)(int);
using SigactionFunction = int (*)(int, const struct sigaction *, struct sigaction *);
using SignalFunction = sighandler_t (*)(int, sighandler_t);
using SigaltstackFunction = int (*)(const stack_t *, stack_t *);

// Resolved when the program starts, so that none of these calls into the dynamic linker
// later: a forked child may not, and a loader left locked by a fault while loading must not
// be needed. A call before that (a static constructor of another file) resolves on its own.
struct NextFunctions {
    ExitFunction exit = Next<ExitFunction>("exit");
    ExitFunction underscoreExit = Next<ExitFunction>("_exit");
    ExitFunction capitalExit = Next<ExitFunction>("_Exit");
    ExitFunction quickExit = Next<ExitFunction>("quick_exit");
    SigactionFunction sigaction = Next<SigactionFunction>("sigaction");
    SignalFunction signal = Next<SignalFunction>("signal");
    SignalFunction sysvSignal = Next<SignalFunction>("sysv_signal");
    SigaltstackFunction sigaltstack = Next<SigaltstackFunction>("sigaltstack");
};
const NextFunctions next;

template <typename Function>
Function Resolved(Function known, const char *name) {
    return known ? known : Next<Function>(name);
}

[[noreturn]] void Exit(ExitFunction known, const char *name, int status) {
    LeaveForExit(name, status);
    Resolved(known, name)(status);
    std::abort();
}

} // namespace

int RealSigaction(int signal, const struct sigaction *action, struct sigaction *previous) {
    return Resolved(next.sigaction, "sigaction")(signal, action, previous);
}

int RealSigaltstack(const stack_t *stack, stack_t *previous) {
    return Resolved(next.sigaltstack, "sigaltstack")(stack, previous);
}

} // namespace crv415::guard

using crv415::guard::next;
using crv415::guard::signalStateChanged;

extern "C" {

void exit(int status) noexcept {
    crv415::guard::Exit(next.exit, "exit", status);
}

void _exit(int status) {
    crv415::guard::Exit(next.underscoreExit, "_exit", status);
}

void _Exit(int status) noexcept {
    crv415::guard::Exit(next.capitalExit, "_Exit", status);
}

void quick_exit(int status) noexcept {
    crv415::guard::Exit(next.quickExit, "quick_exit", status);
}

int sigaction(int number, const struct sigaction *action, struct sigaction *previous) noexcept {
    if (action) {
        signalStateChanged.store(true, std::memory_order_relaxed);
    }
    return crv415::guard::RealSigaction(number, action, previous);
}

sighandler_t signal(int number, sighandler_t handler) noexcept {
    signalStateChanged.store(true, std::memory_order_relaxed);
    return crv415::guard::Resolved(next.signal, "signal")(number, handler);
}

// What signal() is in a module compiled for strict ISO C or POSIX (-std=c11).
sighandler_t __sysv_signal(int number, sighandler_t handler) noexcept {
    signalStateChanged.store(true, std::memory_order_relaxed);
    return crv415::guard::Resolved(next.sysvSignal, "sysv_signal")(number, handler);
}

sighandler_t sysv_signal(int number, sighandler_t handler) noexcept {
    return __sysv_signal(number, handler);
}

int sigaltstack(const stack_t *stack, stack_t *previous) noexcept {
    if (stack) {
        signalStateChanged.store(true, std::memory_order_relaxed);
    }
    return crv415::guard::RealSigaltstack(stack, previous);
}
}
