#pragma once

#include "curvemath/vec2.h"

#include <cstddef>
#include <span>
#include <vector>

namespace curvemath {

// The natural cubic spline through points[i] at the parameter u = i, for i = 0..n-1: a cubic
// on each unit interval [i, i + 1], twice continuously differentiable at the inner points,
// with zero second derivative at both ends (the natural end conditions). Two points give the
// straight segment between them, one point a constant curve.
class NaturalCubicSpline {
public:
    void Fit(std::span<const Vec2> points);

    std::size_t Size() const { return points_.size(); }

    // The value at u, which is clamped to [0, n - 1]; (0, 0) when fitted to no points.
    Vec2 At(double u) const;

private:
    std::vector<Vec2> points_;
    // Second derivatives at the points, 0 at both ends.
    std::vector<Vec2> moments_;
    std::vector<double> elimination_;
};

} // namespace curvemath
