#pragma once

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

} // namespace crv415
