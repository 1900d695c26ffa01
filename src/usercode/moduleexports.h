#pragma once

#include <signal.h>

#include <atomic>

namespace crv415::guard {

// The program exports its own exit and signal functions to modules (moduleexports.list): a
// module's call of one reaches the program's function first, which tells the guard and goes
// on to the C library's function of that name (the next definition after the program's).

// Set by every call that may change the handlers of signals or the alternate stack, from any
// code and thread; the guard clears it when it puts its own back.
extern std::atomic<bool> signalStateChanged;
static_assert(std::atomic<bool>::is_always_lock_free);

// The C library's functions, for the guard's own changes, which must not count as changes.
int RealSigaction(int signal, const struct sigaction *action, struct sigaction *previous);
int RealSigaltstack(const stack_t *stack, stack_t *previous);

} // namespace crv415::guard
