#pragma once

#include <QRect>

#include <vector>

class TfrmCRV415;

namespace crv415 {

// The areas of window's drawing area that show what the window itself draws, the same for every
// module: the control points' discs and the controls over the drawing area (the parameter
// column). Every comparison of two modules' drawings leaves them out, crv415 check's and the
// window's alike.
std::vector<QRect> WindowsOwnAreas(const TfrmCRV415 &window);

} // namespace crv415
