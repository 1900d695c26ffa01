#pragma once

#include "curvemath/doubledouble.h"
#include "curvemath/vec2.h"

#include <cstddef>
#include <span>
#include <vector>

namespace curvemath {

// The interpolating polynomial of lowest degree (at most n - 1) that takes the value
// points[i] at the parameter u = i, for i = 0..n-1. Kept in barycentric Lagrange form: the
// weights for equally spaced nodes are known in closed form, fitting costs O(n) and each
// value O(n).
//
// Equally spaced nodes make the problem itself badly conditioned: at 65 points, between the
// outer nodes, a rounding error relative to the points grows up to about 10^16 times (the
// Lebesgue constant). In double precision the curve through points along a line in the
// window strays by more than half a pixel from 56 points on and by 201 pixels at 65. The sums
// are therefore carried in double-double arithmetic (about 106 bits): for up to 65 points with
// coordinates anywhere in the 32-bit range and u in [0, n - 1], every value whose coordinates
// lie in that range is within a hundredth of a pixel of the exact polynomial at the same u (the
// tests measure it against exact rational arithmetic). Far outside [0, n - 1] no such bound
// holds. Each value costs about ten times what it did in double.
//
// With many points the polynomial swings far beyond the points between them (Runge's
// phenomenon); that is the curve, not an error.
class InterpolatingPolynomial {
public:
    void Fit(std::span<const Vec2> points);

    std::size_t Size() const { return points_.size(); }

    // The value at u: exactly points[i] at u = i; (0, 0) when fitted to no points, and for a u
    // that is not finite or so far outside the nodes that the weighted sums underflow.
    Vec2 At(double u) const;

private:
    std::vector<Vec2> points_;
    std::vector<DoubleDouble> weights_;
};

} // namespace curvemath
