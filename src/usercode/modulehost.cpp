#include "usercode/modulehost.h"

#include "core/programoutput.h"
#include "usercode/exporthint.h"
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

void ModuleHost::Load(const Report &report) {
    userInitExported = false;
    userAlgorithms.clear();
    QString reason;
    module_ = Open(FindModuleFile(location_), &reason);
    userCodeLoaded = module_ != nullptr;
    if (!module_) {
        PrintProgramLine(QStringLiteral("unable to load ") + kModuleFileName +
                         QStringLiteral(": ") + reason);
        report(QStringLiteral("Unable to load: ") + kModuleFileName, reason);
    } else {
        ResolveRoutines([&report](const QString &text) { report(text, QString()); },
                        kModuleFileName);
    }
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
            userAlgorithms.push_back({false, nullptr, nullptr});
        }
    }
    // Beside the boxes and lines above, which say only what is missing: never a box.
    for (const QString &hint : MisspeltExportHints(module_->ExportedNames(), moduleName)) {
        emit Reported(hint);
    }
}

bool ModuleHost::Reload(const std::function<void()> &release, const std::function<void()> &adopt) {
    const QString path = FindModuleFile(location_);
    const QString shownName =
        QFileInfo(path.isEmpty() ? QString(kModuleFileName) : path).fileName();
    const auto report = [this](const QString &text) { emit Reported(text); };
    QString reason;
    auto next = Open(path, &reason);
    if (!next) {
        report(QStringLiteral("Unable to reload %1: %2; the module loaded before goes on running")
                   .arg(shownName, reason));
        return false;
    }
    release();
    userInitExported = false;
    userAlgorithms.clear();
    module_ = std::move(next);
    userCodeLoaded = true;
    suspension_.clear();
    ResolveRoutines(report, shownName);
    adopt();
    CallUserInit();
    const auto found = std::count_if(userAlgorithms.begin(), userAlgorithms.end(),
                                     [](const UserAlgorithmInfo &entry) { return entry.exported; });
    const QString done = std::exchange(restartWanted_, false)
                             ? QStringLiteral("Started %1 again in a new process (%2 %3)")
                             : QStringLiteral("Reloaded %1 (%2 %3)");
    report(done.arg(shownName).arg(found).arg(found == 1 ? QStringLiteral("routine")
                                                         : QStringLiteral("routines")));
    Watch();
    return true;
}

bool ModuleHost::CallUserInit() {
    if (!userCodeLoaded || !userInitExported) {
        return true;
    }
    const auto fault = module_->CallUserInit();
    if (!fault) {
        return true;
    }
    const QString text = DescribeModuleFault(QStringLiteral("UserInit"), *fault);
    NoteFault(text);
    emit UserInitFaulted(text);
    return false;
}

void ModuleHost::CallChosenRoutine() {
    if (!ChosenRoutine() || !suspension_.isEmpty()) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const auto fault = module_->CallRoutine(chosen_);
    lastRoutineNanoseconds_ = clock.nsecsElapsed();
    if (!fault) {
        return;
    }
    QString text = DescribeModuleFault(QString::fromLatin1(userAlgorithms[chosen_].name), *fault);
    if (fault->processEnded) {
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

std::optional<size_t> ModuleHost::ChosenRoutine() const {
    if (chosen_ < userAlgorithms.size() && userAlgorithms[chosen_].exported) {
        return chosen_;
    }
    return std::nullopt;
}

void ModuleHost::Choose(size_t number) {
    chosen_ = number;
    // Choosing again is how the user asks a routine stopped by a fault to run
    // once more.
    suspension_.clear();
}

void ModuleHost::ReportFaultsTo(std::function<void(const QString &line)> report) {
    reportFault_ = std::move(report);
}

void ModuleHost::NoteFault(const QString &text) {
    if (firstModuleFault_.isEmpty()) {
        firstModuleFault_ = text;
    }
    reportFault_(text);
}

void ModuleHost::Watch() {
    watcher_->Watch(module_ ? module_->SourcePath() : WatchedModuleFile(location_));
}

} // namespace crv415
