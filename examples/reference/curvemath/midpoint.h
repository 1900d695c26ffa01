#pragma once

#include "curvemath/vec2.h"

#include <span>
#include <vector>

namespace curvemath {

// Levels beyond this are treated as this many: each level doubles the polygon, and 12 levels
// of a 65-point polygon already give 262 145 points, far finer than any screen.
inline constexpr int kMaxSubdivisionLevels = 12;

// Midpoint subdivision of a Bezier control polygon: each level splits every piece of the
// current polygon at t = 1/2 by de Casteljau into its left and right halves. After k levels a
// polygon of n >= 2 points has 2^k (n - 1) + 1 points, converges to the curve and starts and
// ends at the curve's end points. Levels below 0 count as 0, above kMaxSubdivisionLevels as
// that maximum; an empty or one-point polygon comes back unchanged. work is scratch space.
void MidpointSubdivision(std::span<const Vec2> control, int levels, std::vector<Vec2> &out,
                         std::vector<Vec2> &work);

} // namespace curvemath
