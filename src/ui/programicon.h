#pragma once

#include <QIcon>

namespace crv415 {

// The program's icon (data/crv415.svg, built into the program) drawn at the sizes a desktop
// asks for, with Qt SVG itself, so that no image plug-in has to be installed for it.
QIcon ProgramIcon();

} // namespace crv415
