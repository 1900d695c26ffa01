/*
 * Loads a user module, in this process or in one of its own, looks up its exported routines, calls
 * them, and turns their faults into report lines and signals. Load serves start-up; Reload swaps a
 * running module for a new one and finishes by running its UserInit. A fault in the chosen routine
 * leaves its text in suspension_, and while that is not empty CallChosenRoutine does not run the
 * routine. The host never reloads by itself: it emits ReloadWanted, and whoever listens calls
 * Reload with the callbacks that detach from the old module and attach to the new one.
 */
#include "usercode/modulehost.h"

#include "core/programoutput.h"
#include "usercode/exporthint.h"
#include "usercode/faulttext.h"
#include "usercode/guardedmodule.h"
#include "usercode/moduleguard.h"
#include "usercode/moduleprocess.h"
#include "usercode/modulewatcher.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace crv415 {

// path is the module's file as FindModuleFile gives it.
std::unique_ptr<LoadedModule> ModuleHost::Open(const QString &path, QString *reason) const {
    // An empty path means no file was found, so the reason names the place searched; later
    // failures get the path put in front instead.
    if (path.isEmpty()) {
        *reason = NotFoundReason(location_);
        return nullptr;
    }
    std::unique_ptr<LoadedModule> module;
    if (isolation_ == Isolation::OwnProcess) {
        module = ModuleProcess::Load(path, reason);
    } else {
        module = GuardedModule::Load(path, reason);
    }
    if (!module) {
        *reason = path + QStringLiteral(": ") + *reason;
    }
    return module;
}

ModuleHost::ModuleHost(ModuleLocation location, QObject *parent, Isolation isolation)
    : QObject(parent), algorithms(kBuiltInAlgorithms.begin(), kBuiltInAlgorithms.end()),
      location_(std::move(location)), isolation_(isolation),
      watcher_(new ModuleWatcher([this] { emit ReloadWanted(); }, this)),
      reportFault_(PrintProgramLine) {}

// The routines' addresses go with the module.
ModuleHost::~ModuleHost() = default;

// Unlike Reload, this does not call UserInit; the caller does that through CallUserInit. On
// failure module_ is null, and the empty userAlgorithms makes ChosenRoutine return nothing, so no
// call reaches the null module.
void ModuleHost::Load(const Report &report) {
    userInitExported = false;
    userAlgorithms.clear();
    QString reason;
    Adopt(Open(FindModuleFile(location_), &reason));
    userCodeLoaded = module_ != nullptr;
    if (!module_) {
        PrintProgramLine(QStringLiteral("unable to load ") + kModuleFileName +
                         QStringLiteral(": ") + reason);
        report(QStringLiteral("Unable to load: ") + kModuleFileName, reason);
    } else {
        ResolveRoutines([&report](const QString &text) { report(text, QString()); },
                        kModuleFileName);
    }
    // Done after a failed load too, so that a file that turns up later can still lead to
    // ReloadWanted.
    Watch();
}

void ModuleHost::ResolveRoutines(const std::function<void(const QString &)> &report,
                                 const QString &moduleName) {
    userInitExported = module_->ExportsUserInit();
    if (!userInitExported) {
        report(QStringLiteral("Can't find UserInit in ") + moduleName);
    }
    userAlgorithms.clear();
    for (size_t number = 0; number < algorithms.size(); ++number) {
        const AlgorithmInfo &algorithm = algorithms[number];
        if (module_->ExportsRoutine(number)) {
            userAlgorithms.push_back({true, algorithm.name, algorithm.caption});
        } else {
            report(QStringLiteral("Can't find %1 in %2")
                       .arg(QString::fromLatin1(algorithm.name), moduleName));
            // The placeholder keeps the index equal to the registry number: if routine 2 is
            // missing, routine 3 is still found at index 3. Its name is null, so test exported
            // before reading it.
            userAlgorithms.push_back({false, nullptr, nullptr});
        }
    }
    // Beside the boxes and lines above, which say only what is missing: never a box.
    for (const QString &hint : MisspeltExportHints(module_->ExportedNames(), moduleName)) {
        emit Reported(hint);
    }
}

bool ModuleHost::Reload(const std::function<void()> &release, const std::function<void()> &adopt,
                        QString *error) {
    const QString path = FindModuleFile(location_);
    const QString shownName =
        QFileInfo(path.isEmpty() ? QString(kModuleFileName) : path).fileName();
    const auto report = [this](const QString &text) { emit Reported(text); };
    QString reason;
    // The new module is opened while the old one is still in place. A failure therefore returns
    // before release has run, with module_, the routines and the suspension untouched.
    auto next = Open(path, &reason);
    if (!next) {
        const QString line =
            QStringLiteral("Unable to reload %1: %2; the module loaded before goes on running")
                .arg(shownName, reason);
        report(line);
        if (error) {
            *error = line;
        }
        return false;
    }
    // Must come before Adopt, whose assignment to module_ destroys the old module and with it the
    // addresses of its routines.
    release();
    userInitExported = false;
    userAlgorithms.clear();
    Adopt(std::move(next));
    userCodeLoaded = true;
    // Started again after its process ended, the module keeps the routine that ended it
    // suspended, as any fault does, though adopt chooses that routine again.
    const bool restart = std::exchange(restartWanted_, false);
    // Only a reload that is not such a restart forgets the earlier crash and lifts the stop. A
    // restart keeps the clock running, or two crashes in a row could never be recognised.
    if (!restart) {
        lastStartCrash_.invalidate();
        stopped_ = false;
    }
    // Saved before adopt, because Choose clears suspension_.
    const QString suspension = restart ? suspension_ : QString();
    const bool suspendedByTimeout = restart && suspendedByTimeout_;
    ResolveRoutines(report, shownName);
    adopt();
    // Put back after adopt but before CallUserInit, since a second crash there stores its own text
    // in suspension_, which a later restore would overwrite.
    suspension_ = suspension;
    suspendedByTimeout_ = suspendedByTimeout;
    CallUserInit();
    const auto found = std::count_if(userAlgorithms.begin(), userAlgorithms.end(),
                                     [](const UserAlgorithmInfo &entry) { return entry.exported; });
    const QString done = restart ? QStringLiteral("Started %1 again in a new process (%2 %3)")
                                 : QStringLiteral("Reloaded %1 (%2 %3)");
    report(done.arg(shownName).arg(found).arg(found == 1 ? QStringLiteral("routine")
                                                         : QStringLiteral("routines")));
    Watch();
    return true;
}

void ModuleHost::EndedBetweenCalls(ModuleFault fault) {
    // "a thread of the module crashed between calls: ...", "The module was stopped from
    // outside (signal 9) and its process ended".
    fault.betweenCalls = true;
    QString text = DescribeModuleFault(QStringLiteral("The module"), fault);
    const bool again = StartAgainAfterCrash(text);
    NoteFault(text);
    // No routine ran: unless the module stays stopped, nothing is suspended and no box
    // interrupts the user.
    if (!again) {
        emit UserInitFaulted(text);
    }
}

// Both a crash in UserInit and one between calls come here and share one clock. With the first
// crash at 0 s, a second at 4 s gives 4000 < 10000 and stops the module; a second at 12 s restarts
// the clock and the module instead.
bool ModuleHost::StartAgainAfterCrash(QString &text) {
    if (lastStartCrash_.isValid() && lastStartCrash_.elapsed() < kStartCrashMilliseconds) {
        text += QStringLiteral(". It ended its process twice within 10 s as it started, so it "
                               "stays stopped until its file is rebuilt or File › Reload Module "
                               "is chosen");
        stopped_ = true;
        suspension_ = text;
        return false;
    }
    lastStartCrash_.start();
    text += QStringLiteral(". The module is started again: its own variables start over");
    restartWanted_ = true;
    // The zero timer emits the signal from the event loop, after the current call has unwound.
    // Emitted directly, it could lead Reload to destroy the module whose callback or call is still
    // on the stack.
    QTimer::singleShot(0, this, &ModuleHost::ReloadWanted);
    return true;
}

// Having nothing to call counts as success, so false always means a fault that has been reported.
bool ModuleHost::CallUserInit() {
    if (!userCodeLoaded || !userInitExported) {
        return true;
    }
    const auto fault = module_->CallUserInit();
    if (!fault) {
        return true;
    }
    QString text = DescribeModuleFault(QStringLiteral("UserInit"), *fault);
    // A module that cannot start is not started again and again.
    if (fault->processEnded && startAgainAfterUserInit_) {
        // Runs before NoteFault and the signal because it appends to text whether the module
        // starts again or stays stopped.
        StartAgainAfterCrash(text);
    }
    NoteFault(text);
    emit UserInitFaulted(text);
    return false;
}

void ModuleHost::CallChosenRoutine() {
    if (!ChosenRoutine()) {
        return;
    }
    if (!suspension_.isEmpty()) {
        module_->DrawWhatTheFaultedCallDrew();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const LoadedModule::RoutineCall call = module_->CallRoutineWithin(chosen_, patience_);
    // Taken before the fault is looked at, so a faulted or timed-out call also updates the figure.
    lastRoutineNanoseconds_ = clock.nsecsElapsed();
    if (!growthReported_ && !module_->GrowthNotice().isEmpty()) {
        growthReported_ = true;
        emit Reported(module_->GrowthNotice());
    }
    const std::optional<ModuleFault> &fault = call.fault;
    if (!fault) {
        return;
    }
    QString text = DescribeModuleFault(QString::fromLatin1(userAlgorithms[chosen_].name), *fault);
    if (fault->processEnded) {
        // This restart does not go through StartAgainAfterCrash, so crashes of a routine do not
        // count towards the 10 s limit. The suspension set below survives the restart and keeps
        // the same routine from ending the new process at once.
        text += QStringLiteral(". The module is started again: its own variables start over");
        // Once this call has been reported; a module that ends its process in UserInit as
        // well is not started again by itself.
        restartWanted_ = true;
        QTimer::singleShot(0, this, &ModuleHost::ReloadWanted);
    }
    suspension_ = text;
    suspendedByTimeout_ = fault->timedOut;
    NoteFault(text);
    emit RoutineFaulted(text);
}

const QString &ModuleHost::GrowthNotice() const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const QString none;
    return module_ ? module_->GrowthNotice() : none;
}

bool ModuleHost::Running() const {
    return module_ && module_->Running();
}

// Both ways of loading pass through here, so each new module gets its callbacks and may report its
// growth once. A null module is accepted and simply drops the old one.
void ModuleHost::Adopt(std::unique_ptr<LoadedModule> module) {
    module_ = std::move(module);
    growthReported_ = false;
    if (module_) {
        module_->OnLateReturn([this] { emit RoutineReturned(); });
        module_->OnEndedBetweenCalls(
            [this](const ModuleFault &fault) { EndedBetweenCalls(fault); });
    }
}

std::optional<size_t> ModuleHost::ChosenRoutine() const {
    if (chosen_ < userAlgorithms.size() && userAlgorithms[chosen_].exported) {
        return chosen_;
    }
    return std::nullopt;
}

// The number is stored unchecked; ChosenRoutine tests it against the range and the exports each
// time it is used. While stopped_ is set the suspension stays, so choosing an algorithm cannot set
// a stopped module running.
void ModuleHost::Choose(size_t number) {
    chosen_ = number;
    // Choosing again is how the user asks a routine stopped by a fault to run
    // once more, unless the module itself cannot start.
    if (!stopped_) {
        suspension_.clear();
    }
}

void ModuleHost::ReportFaultsTo(std::function<void(const QString &line)> report) {
    reportFault_ = std::move(report);
}

void ModuleHost::NoteFault(const QString &text) {
    // Neither Reload nor Choose clears this, so it still holds the earliest fault after the module
    // has been replaced.
    if (firstModuleFault_.isEmpty()) {
        firstModuleFault_ = text;
    }
    reportFault_(text);
}

void ModuleHost::Watch() {
    // A loaded module names its own source file; without one, the place to watch is derived from
    // location_.
    watcher_->Watch(module_ ? module_->SourcePath() : WatchedModuleFile(location_));
}

std::optional<size_t> ModuleHost::ExportedRoutine(const QString &name) const {
    for (size_t number = 0; number < userAlgorithms.size(); ++number) {
        if (userAlgorithms[number].exported && name == QLatin1String(userAlgorithms[number].name)) {
            return number;
        }
    }
    return std::nullopt;
}

std::optional<size_t> ModuleHost::FirstExportedRoutine() const {
    for (size_t number = 0; number < userAlgorithms.size(); ++number) {
        if (userAlgorithms[number].exported) {
            return number;
        }
    }
    return std::nullopt;
}

QString AlgorithmNotExportedText(const QString &source, const QString &algorithm) {
    // The three values go into one arg call, so a %2 or %3 inside source or algorithm is not taken
    // for a placeholder.
    return QStringLiteral("%1 chooses the algorithm %2, which %3 does not export; the current "
                          "algorithm stays.")
        .arg(source, algorithm, kModuleFileName);
}

} // namespace crv415
