#pragma once

#include <cstdint>

namespace curvemath {

// A coordinate rounded to the nearest integer (halves away from zero) and clamped to the
// 32-bit range, for handing computed points to an integer canvas: a curve that swings far
// off the screen stays off the screen instead of wrapping around. NaN gives 0.
int32_t ToPixel(double value);

} // namespace curvemath
