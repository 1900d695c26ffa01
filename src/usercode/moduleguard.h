#pragma once

#include <QString>

#include <csignal>
#include <optional>

namespace crv415 {

// Why a call into the module did not return by itself.
struct ModuleFault {
    // "segmentation fault at address 0x0", "abort() was called", ...; empty for a timeout.
    QString signal;
    // Set when the watchdog interrupted a call that overran the time limit.
    bool timedOut = false;
    double limitSeconds = 0;
};

// Runs call(context) on the GUI thread so that whatever the module does there costs the
// program nothing it can contain: a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// raised while the call runs, in the module or in a host service it called, abandons the
// call and returns the fault; so does a call that has not returned within the time limit.
// A fault outside a guarded call still ends the program as it would without the guard.
// The first call installs the handlers and names the calling thread the guarded one; calls
// from any other thread, and calls made while a guarded call runs, are made unguarded.
//
// What an abandoned call leaves behind: the module's own state is as the fault left it, and
// memory the call allocated in host services may leak. Nothing is contained when the module
// writes over the host's memory, ends the process, or faults in a thread of its own.
std::optional<ModuleFault> CallModule(void (*call)(void *), void *context);

// A routine without arguments, the drawing routines' shape.
std::optional<ModuleFault> CallModule(void (*routine)());

// The time limit of one call in seconds; 0 or less turns the watchdog off. Default 3.
void SetModuleTimeout(double seconds);

// "DrawSpline stopped: segmentation fault at address 0x0",
// "DrawNLI did not return within 3 s".
QString DescribeModuleFault(const QString &routine, const ModuleFault &fault);

// The guard's state, shared with the signal handler; only ServiceScope below reads it here.
namespace guard {
enum : int { kOutside = 0, kInModule = 1, kInService = 2 };
extern volatile sig_atomic_t state;
extern volatile sig_atomic_t timeoutPending;
// True on the thread whose calls are guarded.
extern thread_local bool onGuardedThread;
// Leaves the call for the timeout that struck while a service ran.
[[noreturn]] void AbandonCall();
} // namespace guard

// Held by every host service for the length of its work. A timeout that strikes while a
// service runs waits until the service is done, so the call is never abandoned inside the
// toolkit or with a host lock held; a fault signal inside a service (a bad pointer the
// module handed over) is still contained at once, which is why services copy module memory
// before any toolkit call.
//
// Inline, because every service call of a module pays for it.
class ServiceScope {
public:
    ServiceScope() : entered_(guard::state == guard::kInModule && guard::onGuardedThread) {
        if (entered_) {
            guard::state = guard::kInService;
        }
    }
    ~ServiceScope() {
        if (entered_) {
            guard::state = guard::kInModule;
            if (guard::timeoutPending) {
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
