#include "usercode/modulehost.h"

#include "core/programoutput.h"
#include "usercode/exporthint.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"
#include "usercode/modulewatcher.h"
#include "usercode/usermodule.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace crv415 {

namespace {

// path is the module's file as FindModuleFile gives it.
std::unique_ptr<UserModule> OpenModule(const QString &path, const ModuleLocation &location,
                                       QString *reason) {
    if (path.isEmpty()) {
        *reason = NotFoundReason(location);
        return nullptr;
    }
    auto module = UserModule::Load(path, reason);
    if (!module) {
        *reason = path + QStringLiteral(": ") + *reason;
    }
    return module;
}

} // namespace

ModuleHost::ModuleHost(ModuleLocation location, QObject *parent)
    : QObject(parent), algorithms(kBuiltInAlgorithms.begin(), kBuiltInAlgorithms.end()),
      location_(std::move(location)),
      watcher_(new ModuleWatcher([this] { emit ReloadWanted(); }, this)),
      reportFault_(PrintProgramLine) {}

// The routines' addresses go with the module.
ModuleHost::~ModuleHost() = default;

void ModuleHost::Load(const Report &report) {
    userInit = nullptr;
    userAlgorithms.clear();
    QString reason;
    module_ = OpenModule(FindModuleFile(location_), location_, &reason);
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
    userInit = reinterpret_cast<UserInitRoutine>(module_->Resolve(CRV415_EXPORT_USER_INIT));
    if (!userInit) {
        report(QStringLiteral("Can't find UserInit in ") + moduleName);
    }
    userAlgorithms.clear();
    for (const AlgorithmInfo &algorithm : algorithms) {
        auto routine = reinterpret_cast<DrawRoutine>(module_->Resolve(algorithm.name));
        if (routine) {
            userAlgorithms.push_back({routine, algorithm.name, algorithm.caption});
        } else {
            report(QStringLiteral("Can't find %1 in %2")
                       .arg(QString::fromLatin1(algorithm.name), moduleName));
            userAlgorithms.push_back({nullptr, nullptr, nullptr});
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
    auto next = OpenModule(path, location_, &reason);
    if (!next) {
        report(QStringLiteral("Unable to reload %1: %2; the module loaded before goes on running")
                   .arg(shownName, reason));
        return false;
    }
    release();
    currentDraw = nullptr;
    userInit = nullptr;
    userAlgorithms.clear();
    module_ = std::move(next);
    userCodeLoaded = true;
    suspension_.clear();
    ResolveRoutines(report, shownName);
    adopt();
    CallUserInit();
    const auto found = std::count_if(userAlgorithms.begin(), userAlgorithms.end(),
                                     [](const UserAlgorithmInfo &entry) { return entry.routine; });
    report(QStringLiteral("Reloaded %1 (%2 %3)")
               .arg(shownName)
               .arg(found)
               .arg(found == 1 ? QStringLiteral("routine") : QStringLiteral("routines")));
    Watch();
    return true;
}

bool ModuleHost::CallUserInit() {
    if (!userCodeLoaded || !userInit) {
        return true;
    }
    const auto fault =
        CallModule([](void *init) { reinterpret_cast<UserInitRoutine>(init)(&HostServices); },
                   reinterpret_cast<void *>(userInit));
    if (!fault) {
        return true;
    }
    const QString text = DescribeModuleFault(QStringLiteral("UserInit"), *fault);
    NoteFault(text);
    emit Faulted(text);
    return false;
}

void ModuleHost::CallChosenRoutine() {
    if (!currentDraw || !suspension_.isEmpty()) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const auto fault = CallModule(currentDraw);
    lastRoutineNanoseconds_ = clock.nsecsElapsed();
    if (!fault) {
        return;
    }
    const QString text =
        DescribeModuleFault(QString::fromLatin1(userAlgorithms[chosen_].name), *fault);
    suspension_ = text;
    suspendedByTimeout_ = fault->timedOut;
    NoteFault(text);
    emit RoutineFaulted(text);
}

void ModuleHost::Choose(size_t number) {
    chosen_ = number;
    currentDraw = number < userAlgorithms.size() ? userAlgorithms[number].routine : nullptr;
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
