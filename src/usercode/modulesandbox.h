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
    // The most memory the boxed process and all it starts may commit, 0 for no cap: the
    // Windows box's job holds it; the Linux box has none (the window's memory watch stands).
    qint64 memoryBytes = 0;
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

// What a box made here does not hold of the box described above, empty where it holds it
// all: the Windows box ends what the module starts and caps its memory, but keeps neither the
// user's files nor the network from it. The module still runs in such a box, but the box
// counts as none for the report and --require-sandbox (ConfinementProblem).
QString SandboxShortfall();

// Why a module is not confined here, whether no box can be made or the box falls short;
// empty when it is.
inline QString ConfinementProblem() {
    const QString problem = SandboxProblem();
    return problem.isEmpty() ? SandboxShortfall() : problem;
}

// Makes plan.scratch with the HOME and XDG_RUNTIME_DIR folders in it, for this user alone;
// empty on success, otherwise why not.
QString MakeScratch(const SandboxPlan &plan);

// A process in the box ended by a signal shows as bwrap's exit code 128 + the signal.
bool EndedBySignalInBox(int exitCode, int &signal);

// Where the box is made by this program itself (Windows: SandboxProgram is the program), the
// arguments it was started with for that, and the box that runs the command they name (on
// Windows read again from the wide command line, which keeps every character); it exits as
// the command did. Linux's box is bwrap, and no arguments are such a command.
bool IsBoxCommand(const QStringList &arguments);
int RunInBox(const QStringList &arguments);

} // namespace crv415
