#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace crv415 {

// The box a module's process runs in: the worker of check, render and grade that runs a
// student's module, and with --sandbox the window's module processes (modulebox.h). Made by
// bubblewrap (bwrap): a mount namespace holding only the system's libraries and a few files of
// /etc, the program's folder and the module's own folder, read-only, and a scratch folder of its
// own, writable; /tmp empty and private; no network (a network namespace of its own); a PID
// namespace, so that every process the module starts ends with the boxed process; no other
// process's sockets (the session bus included), and a cleared environment.
struct SandboxPlan {
    // Writable, at the same path inside; HOME and XDG_RUNTIME_DIR are folders in it.
    QString scratch;
    // Folders or files bound read-only at the same path; one given through a link is there
    // as that link.
    QStringList readOnly;
    // Files shown inside as empty ones (the reference module, which is not the student's).
    QStringList hidden;
    // Set inside beyond the few variables kept of this process's environment (the C
    // library's malloc debugging of a module's process).
    QProcessEnvironment variables;
};

// The program's own folders a boxed process needs: those the module search looks in (its
// executable's folder, ../lib/crv415 beside it, the library path).
QStringList ProgramFiles();

// What of the file system a module needs: its own folder, and the libraries its $ORIGIN run
// paths find outside it ("$ORIGIN/../lib"), as the private copy takes them along.
QStringList ModuleFiles(const QString &modulePath);

// The program that makes the box.
QString SandboxProgram();

// bwrap's arguments that run command (a program and its arguments) in the box.
QStringList SandboxArguments(const SandboxPlan &plan, const QStringList &command);

// Empty when a process can be boxed here; otherwise why not ("bwrap is not installed",
// "bwrap: No permissions to create new namespace ..."). Tried once per process.
QString SandboxProblem();

// Makes plan.scratch with the HOME and XDG_RUNTIME_DIR folders in it, for this user alone;
// empty on success, otherwise why not.
QString MakeScratch(const SandboxPlan &plan);

// A process in the box ended by a signal shows as bwrap's exit code 128 + the signal.
bool EndedBySignalInBox(int exitCode, int &signal);

} // namespace crv415
