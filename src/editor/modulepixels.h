#pragma once

#include "compare/drawingdistance.h"

class TfrmCRV415;

namespace crv415 {

// Leaves in drawn, a picture of window's drawing area, only what a module drew there: what the
// window itself shows is the same for every module, the control points' discs and the controls
// over the drawing area (the parameter column), so it is cleared. Every comparison of two
// modules' drawings goes through here, crv415 check's and the window's alike.
void KeepModulePixels(const TfrmCRV415 &window, DrawnPixels &drawn);

} // namespace crv415
