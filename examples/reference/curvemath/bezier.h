#pragma once

#include "curvemath/construction.h"
#include "curvemath/vec2.h"

#include <optional>
#include <span>
#include <vector>

namespace curvemath {

// The Bezier curve of a control polygon of n points has degree n - 1 and runs over t in [0, 1]
// from the first point to the last. An empty polygon has no curve; a single point is a curve
// that stays at that point.

// The point at t by de Casteljau's repeated linear interpolation. work is scratch space owned
// by the caller, so that evaluating many points does not allocate each time.
std::optional<Vec2> DeCasteljauPoint(std::span<const Vec2> control, double t,
                                     std::vector<Vec2> &work);

// De Casteljau's construction at t: level 0 is the control polygon, each level interpolates
// its predecessor at t, and the last level is the curve point. Empty for an empty polygon.
void DeCasteljauConstruction(std::span<const Vec2> control, double t, Construction &out);

// The Bernstein polynomial B(index, degree) at t: C(degree, index) t^index (1 - t)^(degree -
// index); 0 for an index outside 0..degree or a negative degree.
double Bernstein(int degree, int index, double t);

// The point at t in Bernstein form: the control points weighted by the Bernstein polynomials.
std::optional<Vec2> BernsteinPoint(std::span<const Vec2> control, double t);

} // namespace curvemath
