#pragma once

#include "core/pointlist.h"

#include <QRect>

#include <vector>

class TfrmCRV415;

namespace crv415 {

// The areas of window's drawing area that show what the window itself draws, the same for every
// module: the control points' discs and the controls over the drawing area (the parameter
// column). Every comparison of two modules' drawings leaves them out, crv415 check's and the
// window's alike.
std::vector<QRect> WindowsOwnAreas(const TfrmCRV415 &window);

// The squares of the control points' discs of radius, which the window draws under the
// module's drawing.
std::vector<QRect> ControlPointAreas(const std::vector<TPoint> &points, int32_t radius);

} // namespace crv415
