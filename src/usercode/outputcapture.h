#pragma once

#include <QByteArray>

#include <cstdio>

namespace crv415 {

// What the module writes to standard output and standard error, taken from the process's
// file descriptors 1 and 2 (printf, puts, std::cout, an assertion's message alike), passed on
// to where they pointed before and handed to a sink as well.
//
// Both descriptors are redirected to pipes; a reader thread passes everything on to the
// original descriptors at once and keeps what arrives while the module runs. What was written
// during a call is told from the program's own writes by draining the pipes synchronously
// when a guarded call begins and ends (the guard calls the hooks below): before the call
// everything in the pipes is the program's, after it the module's. The reader thread keeps a
// module that prints more than a pipe holds from blocking; a small child process passes on
// what the pipes still hold when the program ends before the reader took it (a module that
// prints and calls _Exit).
enum class ModuleStream { Output, Error };

using ModuleOutputSink = void (*)(const QByteArray &bytes, ModuleStream stream);

// Starts the capture once; returns false, changing nothing, when the pipes or the thread
// cannot be made. stdout and stderr become fully buffered, flushed by the hooks. The sink is called
// on the thread that calls the hooks, with whole writes of one stream at a time. At exit whatever
// is still in the pipes is passed on.
bool StartOutputCapture(ModuleOutputSink sink);
// Puts descriptors 1 and 2 back as they were, after passing on what the pipes still hold.
void StopOutputCapture();

// The original standard error, for the program's own lines that must not be taken for the
// module's; stderr itself while nothing is captured.
std::FILE *TerminalErrorStream();

// Called by the guard around each call into the module, and by DebugPrint so that what the
// module printed through stdout and stderr before the message shows before it (what it
// writes to the descriptors directly is taken when the call ends). ModuleCallEnded also
// flushes every stdio stream, so that output the module left in a buffer (a printf without a
// line feed) is taken with the call, even a call the guard abandoned.
void ModuleCallBegins();
void ModuleOutputSoFar();
void ModuleCallEnded();

} // namespace crv415
