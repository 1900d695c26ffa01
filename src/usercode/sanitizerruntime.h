#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace crv415 {

// A module built with AddressSanitizer needs the sanitizer's runtime loaded before any other
// library, which only the start of a process can do.

// The runtime the module file at path asks for ("libasan.so.8"), or empty.
QString SanitizerRuntime(const QString &modulePath);

// environment as a process that runs that module needs it: the runtime preloaded first
// (unless this program carries it itself), and options after the user's own that leave every
// fault signal to the guard and keep the process alive where the sanitizer can. The same
// environment for any other module, and for one that has all of this already.
QProcessEnvironment WithSanitizerRuntime(QProcessEnvironment environment,
                                         const QString &modulePath);

// True when this program was built with the sanitizer, and so has its runtime.
bool ProgramCarriesSanitizer();

// Starts this program again in this process, with the same arguments and environment; returns
// only when that cannot be done. The platform's part lives in sanitizerruntime_<platform>.cpp.
void ExecuteAgain(const QProcessEnvironment &environment);

} // namespace crv415
