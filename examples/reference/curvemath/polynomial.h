#pragma once

#include "curvemath/vec2.h"

#include <cstddef>
#include <span>
#include <vector>

namespace curvemath {

// The interpolating polynomial of lowest degree (at most n - 1) that takes the value
// points[i] at the parameter u = i, for i = 0..n-1. Kept in barycentric Lagrange form: the
// weights for equally spaced nodes are known in closed form, fitting costs O(n), each value
// O(n), and the formula stays accurate for every point count the host allows. With many
// points the polynomial swings far beyond the points between them (Runge's phenomenon); that
// is the curve, not an error.
class InterpolatingPolynomial {
public:
    void Fit(std::span<const Vec2> points);

    std::size_t Size() const { return points_.size(); }

    // The value at u: exactly points[i] at u = i, (0, 0) when fitted to no points.
    Vec2 At(double u) const;

private:
    std::vector<Vec2> points_;
    std::vector<double> weights_;
};

} // namespace curvemath
