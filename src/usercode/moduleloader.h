#pragma once

#include <QString>

#include <optional>

namespace crv415 {

// Where the user-code module comes from. The program always searches; tests
// point a window at a fixture module's full path instead.
struct ModuleLocation {
    std::optional<QString> explicitPath;
};

// Loads the module, or returns null when it cannot be loaded (missing, not a
// library, wrong architecture, unresolved symbols). Without an explicit path
// the search is: beside the executable, then the platform's standard library
// search; the current directory only where that search itself includes it.
// The handle is never closed: the module stays loaded until the process ends.
void *OpenUserModule(const ModuleLocation &location, QString *error);

// The export of exactly that name, or null.
void *ResolveExport(void *module, const char *name);

} // namespace crv415
