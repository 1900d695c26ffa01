#pragma once

#include "core/algorithms.h"
#include "usercode/moduleguard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace crv415 {

// A module that is loaded and ready to be called, wherever it runs: in this process behind
// the guard (GuardedModule), or in a process of its own (ModuleProcess). Each call runs with
// the services of the current service host (servicehost.h) and returns why it did not return
// by itself, if it did not.
class LoadedModule {
public:
    virtual ~LoadedModule() = default;

    // The file the module was loaded from.
    virtual const QString &SourcePath() const = 0;
    // The names its file exports, for a hint about a misspelt routine.
    virtual const QStringList &ExportedNames() const = 0;
    virtual bool ExportsUserInit() const = 0;
    // Whether the module exports the routine of that algorithm number.
    virtual bool ExportsRoutine(size_t number) const = 0;

    virtual std::optional<ModuleFault> CallUserInit() = 0;
    // The routine of that algorithm number, which the module exports.
    virtual std::optional<ModuleFault> CallRoutine(size_t number) = 0;

    // A call of the routine that the window need not wait for past patience: running when it
    // goes on after that; it then draws the picture of the call before it, and the call
    // returns on its own (OnLateReturn). The call after that gives the late call's fault, and
    // its picture when the session and the routine are still the ones it ran with; otherwise
    // the routine is called again. A module that cannot run on its own waits for its call.
    struct RoutineCall {
        bool running = false;
        std::optional<ModuleFault> fault;
    };
    virtual RoutineCall CallRoutineWithin(size_t number, qint64 patienceMilliseconds) {
        Q_UNUSED(patienceMilliseconds);
        return {false, CallRoutine(number)};
    }
    virtual bool Running() const { return false; }
    // Runs once a call that went on past its patience has returned, outside any repaint, after
    // what the module changed through the services has reached the service host.
    virtual void OnLateReturn(std::function<void()> returned) { Q_UNUSED(returned); }
    // Runs when the module's process ended while no call ran (a thread of the module crashed,
    // a kill from outside), with how it ended; the calls after that return the same fault.
    virtual void OnEndedBetweenCalls(std::function<void(const ModuleFault &)> ended) {
        Q_UNUSED(ended);
    }
    // Draws again, in a repaint, what the routine's last call drew before it faulted or hung,
    // so that the picture of a suspended routine shows how far it got. Nothing where that call
    // drew straight into the window, or its process ended before it could say.
    virtual void DrawWhatTheFaultedCallDrew() {}
    // Once the module's process has grown by more than a set amount since the module was
    // loaded, what to tell the user about it; empty before, and where nothing watches.
    virtual const QString &GrowthNotice() const {
        static const QString none;
        return none;
    }
};

} // namespace crv415
