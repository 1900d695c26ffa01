#pragma once

#include "core/algorithms.h"
#include "usercode/modulefile.h"

#include <crv415/usercode.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace crv415 {

class LoadedModule;
class ModuleWatcher;
struct ModuleFault;

// The loaded module and everything that belongs to it alone: its file and the
// watch on it, the routines it exports, the routine chosen to draw, and the
// suspension of a routine that faulted or hung. Every call into the module goes
// through here, guarded. It has no widgets: what it has to say goes out through
// its signals and the report functions it is given.
// What is said when source (a session) chooses algorithm, which the module does not export.
QString AlgorithmNotExportedText(const QString &source, const QString &algorithm);

class ModuleHost : public QObject {
    Q_OBJECT

public:
    // A start-up problem: the text of its box and, when there is one, why.
    using Report = std::function<void(const QString &text, const QString &detail)>;
    // Where the module runs: in this process behind the guard, or in a process of its own
    // (moduleprocess.h), where nothing it does reaches this one.
    enum class Isolation { InProcess, OwnProcess };

    ModuleHost(ModuleLocation location, QObject *parent,
               Isolation isolation = Isolation::InProcess);
    ~ModuleHost() override;

    // Loads the module at start-up and looks up UserInit and the six routines;
    // each problem goes to report, one at a time.
    void Load(const Report &report);
    // Replaces the module by the current version of its file. release runs before
    // the old module goes, so that nothing points into it; adopt runs once the
    // new one's routines are known, before its UserInit. Reports go to Reported.
    // A failed load keeps the module that runs; false then, with error, when given, set to
    // the line that said why.
    bool Reload(const std::function<void()> &release, const std::function<void()> &adopt,
                QString *error = nullptr);
    // UserInit, guarded. False when it faulted or hung (UserInitFaulted has been sent).
    bool CallUserInit();
    // The chosen routine, guarded and timed, unless it is suspended: then what its call that
    // faulted drew before the fault is drawn again, where the module keeps it. A fault or
    // hang suspends it and sends RoutineFaulted. A call that has not returned within the
    // patience runs on while the window goes on (loadedmodule.h): Running() until
    // RoutineReturned.
    void CallChosenRoutine();
    // How long CallChosenRoutine waits for the routine before the window goes on; -1 waits
    // until it returns.
    void SetPatience(qint64 milliseconds) { patience_ = milliseconds; }
    bool Running() const;
    // What to say about the module's process having grown (loadedmodule.h), or empty. It is
    // said once in Reported too.
    const QString &GrowthNotice() const;
    // Whether a module whose process ended in UserInit is started again, as the window's own
    // module is; otherwise that is left to whoever uses the host.
    void StartAgainAfterUserInit(bool on) { startAgainAfterUserInit_ = on; }

    // Chooses the routine of that registry number (null when the module lacks it)
    // and lets a suspended routine run again.
    void Choose(size_t number);

    // Where the line of each fault or hang goes; standard error unless set. The window
    // program sends it to the Debug Output window, whose echo writes it on standard error too.
    void ReportFaultsTo(std::function<void(const QString &line)> report);

    // Where the module comes from; the next Reload loads it from a new place.
    const ModuleLocation &Location() const { return location_; }
    void SetLocation(ModuleLocation location) { location_ = std::move(location); }

    const LoadedModule *Module() const { return module_.get(); }
    ModuleWatcher *Watcher() const { return watcher_; }
    // Why the chosen routine is not run until an algorithm is chosen again, or
    // empty.
    const QString &Suspension() const { return suspension_; }
    // True when that was a call that did not return in time, rather than a fault.
    bool SuspendedByTimeout() const { return suspendedByTimeout_; }
    // The first fault or hang of the module since the host was made, or empty.
    const QString &FirstModuleFault() const { return firstModuleFault_; }
    // How long the chosen routine's last call took, in nanoseconds.
    qint64 LastRoutineNanoseconds() const { return lastRoutineNanoseconds_; }

    // The registry: the six algorithms the host knows, and what the module
    // supplied for each (all null where it lacks one, so that numbers stay
    // aligned).
    std::vector<AlgorithmInfo> algorithms;
    std::vector<UserAlgorithmInfo> userAlgorithms;
    bool userCodeLoaded = false;
    bool userInitExported = false;
    // The number of the chosen routine, when the module exports it.
    std::optional<size_t> ChosenRoutine() const;
    // The number of the routine of that export name ("DrawSpline"), when the module exports
    // it; and the first routine it exports, which the window chooses as it starts.
    std::optional<size_t> ExportedRoutine(const QString &name) const;
    std::optional<size_t> FirstExportedRoutine() const;

signals:
    // A new version of the module's file is complete, or the module's process ended and the
    // module is to be started again.
    void ReloadWanted();
    // A line about a reload, for the Debug Output window.
    void Reported(const QString &text);
    // UserInit faulted or hung; text names it and the fault.
    void UserInitFaulted(const QString &text);
    // The chosen routine's call that ran on has returned: the next CallChosenRoutine shows
    // its picture or tells its fault.
    void RoutineReturned();
    // The chosen routine faulted or hung and is suspended; text names it and the
    // fault.
    void RoutineFaulted(const QString &text);

private:
    std::unique_ptr<LoadedModule> Open(const QString &path, QString *reason) const;
    void ResolveRoutines(const std::function<void(const QString &)> &report,
                         const QString &moduleName);
    void Watch();
    void Adopt(std::unique_ptr<LoadedModule> module);
    // The module's process ended while no call ran: said in a line, and the module started
    // again, unless it ended so soon after the last start that it stays stopped, in a box.
    void EndedBetweenCalls(ModuleFault fault);
    // Asks for the module to be started again after its process ended as it started, once
    // within kStartCrashMilliseconds; false, with the module stopped, the second time. text
    // gets the sentence that says which.
    bool StartAgainAfterCrash(QString &text);
    // Keeps the first fault and reports its line.
    void NoteFault(const QString &text);

    ModuleLocation location_;
    Isolation isolation_;
    std::unique_ptr<LoadedModule> module_;
    ModuleWatcher *watcher_;
    // The registry number of currentDraw.
    size_t chosen_ = 0;
    QString suspension_;
    bool suspendedByTimeout_ = false;
    QString firstModuleFault_;
    qint64 lastRoutineNanoseconds_ = 0;
    qint64 patience_ = -1;
    bool startAgainAfterUserInit_ = false;
    bool growthReported_ = false;
    std::function<void(const QString &line)> reportFault_;
    // The next reload starts the module again after its process ended.
    bool restartWanted_ = false;
    // When UserInit last ended the module's process, since the module was last loaded by a
    // rebuild or a reload the user asked for.
    QElapsedTimer lastStartCrash_;
    // Set once that happened twice within kStartCrashMilliseconds.
    bool stopped_ = false;
    static constexpr qint64 kStartCrashMilliseconds = 10000;
};

} // namespace crv415
