/*
 * Supplies ProgramIcon() as a null icon, without needing Qt SVG.
 */
#include "ui/programicon.h"

namespace crv415 {

QIcon ProgramIcon() {
    return QIcon();
}

} // namespace crv415
