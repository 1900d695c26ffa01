#include "app/windowsystem.h"

namespace crv415 {

// A Windows session always has its desktop.
bool WindowSystemReachable(const QStringList &, const QProcessEnvironment &) {
    return true;
}

void TreatClosedPipesAsWriteErrors() {}

} // namespace crv415
