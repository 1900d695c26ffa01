#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace crv415 {

// Whether the window system the toolkit would start on can be reached: false only when the
// platform needs a display that is not given (no DISPLAY for xcb, no WAYLAND_DISPLAY for
// wayland), so that the program can say so instead of the toolkit aborting. A platform that
// needs none (offscreen, vnc, ...) named by -platform or QT_QPA_PLATFORM is trusted.
bool WindowSystemReachable(const QStringList &arguments, const QProcessEnvironment &environment);

// A closed pipe becomes a write error with a message, not a silent end: SIGPIPE is ignored on
// Linux; Windows already reports it so.
void TreatClosedPipesAsWriteErrors();

} // namespace crv415
