#include "curvemath/cubicspline.h"

#include <cmath>

namespace curvemath {

void NaturalCubicSpline::Fit(std::span<const Vec2> points) {
    points_.assign(points.begin(), points.end());
    const std::size_t n = points_.size();
    moments_.assign(n, Vec2{});
    if (n < 3) {
        return;
    }
    // With unit spacing the continuity of the second derivative at each inner point i gives
    // M[i-1] + 4 M[i] + M[i+1] = 6 (y[i-1] - 2 y[i] + y[i+1]), with M[0] = M[n-1] = 0. The
    // system is tridiagonal and diagonally dominant, so elimination without pivoting is
    // stable; elimination_ holds the reduced super-diagonal.
    elimination_.assign(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vec2 rhs = 6.0 * (points_[i - 1] - 2.0 * points_[i] + points_[i + 1]);
        const double pivot = 4.0 - elimination_[i - 1];
        elimination_[i] = 1.0 / pivot;
        moments_[i] = (1.0 / pivot) * (rhs - moments_[i - 1]);
    }
    for (std::size_t i = n - 2; i > 0; --i) {
        moments_[i] = moments_[i] - elimination_[i] * moments_[i + 1];
    }
}

Vec2 NaturalCubicSpline::At(double u) const {
    const std::size_t n = points_.size();
    if (n == 0) {
        return {};
    }
    const double last = static_cast<double>(n - 1);
    // Written so that NaN lands on the first point rather than in an index computation.
    if (!(u > 0.0)) {
        return points_.front();
    }
    if (u >= last) {
        return points_.back();
    }
    const double floor = std::floor(u);
    const std::size_t i = static_cast<std::size_t>(floor);
    const double s = u - floor;
    const double r = 1.0 - s;
    // Linear interpolation plus the cubic correction that carries the second derivatives.
    const double left = (r * r * r - r) / 6.0;
    const double right = (s * s * s - s) / 6.0;
    return r * points_[i] + s * points_[i + 1] + left * moments_[i] + right * moments_[i + 1];
}

} // namespace curvemath
