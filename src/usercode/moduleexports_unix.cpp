// The functions of the C library that the program defines again and exports to modules (see
// moduleexports.h). The exit functions return to the guard when the module calls them while
// a call runs; the signal functions only note that the guard's signal state may have changed;
// the opening functions note a failed open (failedopens.h). Every other call, the program's
// own and the toolkit's included, goes on unchanged.
//
// Not covered: calls the C library makes inside itself (exit from err() or error(), the
// opens of fopen() itself, of dlopen() and of iconv), the obsolete sigset() and bsd_signal(),
// and a module that makes the system calls itself.

// The C library's checking versions of open() and openat() are inline definitions of those
// names, which this file defines itself.
#undef _FORTIFY_SOURCE

#include "usercode/moduleexports.h"

#include "usercode/failedopens.h"
#include "usercode/moduleguard.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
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
using OpenFunction = int (*)(const char *, int, ...);
using OpenatFunction = int (*)(int, const char *, int, ...);
using CheckedOpenFunction = int (*)(const char *, int);
using CheckedOpenatFunction = int (*)(int, const char *, int);
using CreatFunction = int (*)(const char *, mode_t);
using FopenFunction = FILE *(*)(const char *, const char *);
using FreopenFunction = FILE *(*)(const char *, const char *, FILE *);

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
    OpenFunction open = Next<OpenFunction>("open");
    OpenFunction open64 = Next<OpenFunction>("open64");
    OpenatFunction openat = Next<OpenatFunction>("openat");
    OpenatFunction openat64 = Next<OpenatFunction>("openat64");
    CheckedOpenFunction checkedOpen = Next<CheckedOpenFunction>("__open_2");
    CheckedOpenFunction checkedOpen64 = Next<CheckedOpenFunction>("__open64_2");
    CheckedOpenatFunction checkedOpenat = Next<CheckedOpenatFunction>("__openat_2");
    CheckedOpenatFunction checkedOpenat64 = Next<CheckedOpenatFunction>("__openat64_2");
    CreatFunction creat = Next<CreatFunction>("creat");
    CreatFunction creat64 = Next<CreatFunction>("creat64");
    FopenFunction fopen = Next<FopenFunction>("fopen");
    FopenFunction fopen64 = Next<FopenFunction>("fopen64");
    FreopenFunction freopen = Next<FreopenFunction>("freopen");
    FreopenFunction freopen64 = Next<FreopenFunction>("freopen64");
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

bool Writing(int flags) {
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

// fopen's mode: "r", "w+", "ab", "r,ccs=UTF-8".
bool Writing(const char *mode) {
    for (; mode && *mode && *mode != ','; ++mode) {
        if (*mode == 'w' || *mode == 'a' || *mode == '+') {
            return true;
        }
    }
    return false;
}

// Whether a failed open may be the module's: the rest of the test, and the flags or mode, are
// left to a failed open while a module's call runs.
bool InModule() {
    return state.load(std::memory_order_relaxed) == kInModule;
}

FILE *Opened(FILE *result, const char *path, const char *mode) {
    if (!result && InModule()) [[unlikely]] {
        NoteFailedOpen(path, Writing(mode), errno);
    }
    return result;
}

int Opened(int result, const char *path, int flags) {
    if (result < 0 && InModule()) [[unlikely]] {
        NoteFailedOpen(path, Writing(flags), errno);
    }
    return result;
}

// The mode is read only where the C library reads it: a caller that creates no file passes
// none.
mode_t ModeArgument(int flags, va_list arguments) {
    return __OPEN_NEEDS_MODE(flags) ? va_arg(arguments, mode_t) : 0;
}

} // namespace

int RealSigaction(int signal, const struct sigaction *action, struct sigaction *previous) {
    return Resolved(next.sigaction, "sigaction")(signal, action, previous);
}

int RealSigaltstack(const stack_t *stack, stack_t *previous) {
    return Resolved(next.sigaltstack, "sigaltstack")(stack, previous);
}

} // namespace crv415::guard

using crv415::guard::ModeArgument;
using crv415::guard::next;
using crv415::guard::Opened;
using crv415::guard::Resolved;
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

int open(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return Opened(Resolved(next.open, "open")(path, flags, mode), path, flags);
}

int open64(const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return Opened(Resolved(next.open64, "open64")(path, flags, mode), path, flags);
}

int openat(int folder, const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return Opened(Resolved(next.openat, "openat")(folder, path, flags, mode), path, flags);
}

int openat64(int folder, const char *path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    return Opened(Resolved(next.openat64, "openat64")(folder, path, flags, mode), path, flags);
}

// What a module built with _FORTIFY_SOURCE calls for an open() whose flags the compiler does
// not know.
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int folder, const char *path, int flags);
int __openat64_2(int folder, const char *path, int flags);

int __open_2(const char *path, int flags) {
    return Opened(Resolved(next.checkedOpen, "__open_2")(path, flags), path, flags);
}

int __open64_2(const char *path, int flags) {
    return Opened(Resolved(next.checkedOpen64, "__open64_2")(path, flags), path, flags);
}

int __openat_2(int folder, const char *path, int flags) {
    return Opened(Resolved(next.checkedOpenat, "__openat_2")(folder, path, flags), path, flags);
}

int __openat64_2(int folder, const char *path, int flags) {
    return Opened(Resolved(next.checkedOpenat64, "__openat64_2")(folder, path, flags), path, flags);
}

int creat(const char *path, mode_t mode) {
    return Opened(Resolved(next.creat, "creat")(path, mode), path, O_WRONLY | O_CREAT | O_TRUNC);
}

int creat64(const char *path, mode_t mode) {
    return Opened(Resolved(next.creat64, "creat64")(path, mode), path,
                  O_WRONLY | O_CREAT | O_TRUNC);
}

FILE *fopen(const char *path, const char *mode) {
    return Opened(Resolved(next.fopen, "fopen")(path, mode), path, mode);
}

FILE *fopen64(const char *path, const char *mode) {
    return Opened(Resolved(next.fopen64, "fopen64")(path, mode), path, mode);
}

// freopen(nullptr, ...) changes the mode of the stream's own file, which has no path here.
FILE *freopen(const char *path, const char *mode, FILE *stream) {
    return Opened(Resolved(next.freopen, "freopen")(path, mode, stream), path, mode);
}

FILE *freopen64(const char *path, const char *mode, FILE *stream) {
    return Opened(Resolved(next.freopen64, "freopen64")(path, mode, stream), path, mode);
}
}
