#pragma once

#include "core/palette.h"
#include "core/pointlist.h"

#include <QRect>
#include <QSize>

#include <cstddef>
#include <optional>
#include <vector>

namespace crv415 {

// The main window of 800 x 600 on the offscreen platform, as the program starts, which the
// check scenes are placed in and render draws a session in, without the window being made.

// The size of its drawing surface: under a menu bar of 19 pixels, above the status bar.
QSize OffscreenSurface();

// Its background, which palette entry 6 starts as.
TColor OffscreenBackground();

// The drawing area right of the parameter column and above the knot bar, which shows while
// the routine of registry number algorithm is chosen (none: no routine is).
QRect OffscreenDrawingArea(std::optional<size_t> algorithm);

// The parts of the surface that show what the window itself draws while that routine is
// chosen, the same for every module, which no comparison counts: the control points' discs of
// radius, the parameter column, and the knot bar where it shows (as WindowsOwnAreas finds them
// in a window).
std::vector<QRect> OffscreenOwnAreas(size_t algorithm, const std::vector<TPoint> &points,
                                     int32_t radius);

} // namespace crv415
