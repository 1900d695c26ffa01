#pragma once

#include "core/pointlist.h"

#include <QRect>

#include <vector>

class QWidget;

namespace crv415 {

class PointEditor;

// The areas of the window's drawing area (surface) that show what the window itself draws, the
// same for every module: the discs of points and the controls over the drawing area (the
// parameter column). Every comparison of two modules' drawings leaves them out, crv415 check's
// and the window's alike.
std::vector<QRect> WindowsOwnAreas(const PointEditor &points, const QWidget &surface);

// The squares of the control points' discs of radius, which the window draws under the
// module's drawing.
std::vector<QRect> ControlPointAreas(const std::vector<TPoint> &points, int32_t radius);

} // namespace crv415
