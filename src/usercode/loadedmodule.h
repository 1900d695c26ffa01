#pragma once

#include "core/algorithms.h"
#include "usercode/moduleguard.h"

#include <QString>
#include <QStringList>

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
};

} // namespace crv415
