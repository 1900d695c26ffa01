#pragma once

#include "core/palette.h"
#include "core/pointlist.h"

#include <QRect>
#include <QSize>

#include <cstddef>
#include <vector>

namespace crv415 {

// The drawing area of the 800 x 600 main window the check scenes are placed in, as the
// offscreen platform lays it out: under a menu bar of 19 pixels, above the status bar.
QSize CheckDrawingArea();

// The window's background there, which palette entry 6 starts as.
TColor CheckBackground();

// The parts of that drawing area that show what the window itself draws while the routine of
// registry number algorithm runs, the same for every module, which no comparison counts: the
// control points' discs of radius, the parameter column, and the knot bar where the algorithm
// shows it (as WindowsOwnAreas finds them in a window).
std::vector<QRect> CheckOwnAreas(size_t algorithm, const std::vector<TPoint> &points,
                                 int32_t radius);

} // namespace crv415
