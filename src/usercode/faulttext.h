#pragma once

#include "usercode/moduleguard.h"

#include <QByteArray>
#include <QString>

namespace crv415 {

// Every sentence the program says about a module that faulted, hung or ended its process, for
// the window's boxes and lines, check's report and the reasons a load failed. What happened
// comes in as a ModuleFault (the cause in words, where it struck); the sentence is made here.

// "DrawSpline stopped: segmentation fault at address 0x0, at DrawSpline+0x2a (mycurves.c:54)",
// "DrawNLI called exit(3)", "DrawNLI did not return within 3 s", "DrawNLI waited 30 s without
// returning (a sleep, or a read that gets no input?)", "a thread of the module crashed while
// DrawBB ran: ...", "DrawBB damaged the memory it allocated (...) and its process ended".
QString DescribeModuleFault(const QString &routine, const ModuleFault &fault);

// "DrawSpline stopped: cause", for whatever stopped a routine.
QString DescribeRoutineStop(const QString &routine, const QString &cause);

// "a thread of the module crashed while DrawBB ran: cause", or "... between calls: cause".
QString DescribeThreadCrash(const QString &routine, const QString &cause, bool duringCall);

// What went wrong in the module's code or in the loader's work on it, at stage ("loading",
// "unloading"): "segmentation fault at address 0x0 while loading, at init+0x4 (lib.c:3)".
QString DescribeLoaderFault(const ModuleFault &fault, const QString &stage);

// How a module's process ended, in the words of a fault (ModuleFault::processEnded): "damaged
// the memory it allocated (free(): invalid next size) and its process ended". signal is 0
// for a process that exited with code; written is what it wrote on standard error, as much of
// its start and its end as is kept.
QString DescribeProcessEnd(int signal, int code, const QByteArray &written);
// The words for a process that crashed, from the platform's number for how
// (faulttext_<platform>.cpp): "crashed (Segmentation fault, signal 11) and its process
// ended", "crashed (access violation, exception 0xc0000005) and its process ended".
QString DescribeProcessCrash(int signal);
// "damaged the memory it allocated (message) and its process ended".
QString DescribeHeapDamage(const QString &message);
// The C library's heap check's message in what the process wrote ("free(): invalid next
// size"), or empty.
QString HeapMessage(const QByteArray &written);
// Sets fault's cause and place from the C library's line for a failed assert() in written,
// when there is one: "assertion `n > 0' failed", "at DrawBB (mycurves.c:12)".
void DescribeAssertion(const QByteArray &written, ModuleFault &fault);
// The ends of a call that its process did not survive, after the routine's name.
QString DescribeUninterruptible(double limitSeconds);
QString DescribeOverMemory(const QString &amount);
QString DescribeGarbledReply();

} // namespace crv415
