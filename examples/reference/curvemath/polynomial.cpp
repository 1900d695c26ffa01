#include "curvemath/polynomial.h"

#include <cmath>

namespace curvemath {

namespace {

// The weights only matter up to a common factor; scaling them by this power of two, which is
// exact, whenever one exceeds it lets point counts far beyond the host's 65 work without
// overflowing to infinity.
constexpr int kWeightExponent = 600;

} // namespace

void InterpolatingPolynomial::Fit(std::span<const Vec2> points) {
    points_.assign(points.begin(), points.end());
    weights_.resize(points_.size());
    if (points_.empty()) {
        return;
    }
    // For the nodes 0..m the barycentric weights are (-1)^j C(m, j). Every step multiplies by
    // m - j and divides by j + 1, both small integers; while the binomials fit the 106 bits,
    // up to 108 points, the weights come out as exact integers.
    const double m = static_cast<double>(points_.size() - 1);
    const double bound = std::ldexp(1.0, kWeightExponent);
    weights_[0] = {1.0, 0.0};
    for (std::size_t j = 0; j + 1 < weights_.size(); ++j) {
        const double jd = static_cast<double>(j);
        weights_[j + 1] = -(weights_[j] * (m - jd)) / DoubleDouble{jd + 1.0, 0.0};
        if (std::fabs(weights_[j + 1].hi) > bound) {
            for (std::size_t k = 0; k <= j + 1; ++k) {
                weights_[k] = {std::ldexp(weights_[k].hi, -kWeightExponent),
                               std::ldexp(weights_[k].lo, -kWeightExponent)};
            }
        }
    }
}

Vec2 InterpolatingPolynomial::At(double u) const {
    if (points_.empty() || !std::isfinite(u)) {
        return {};
    }
    DoubleDouble x;
    DoubleDouble y;
    DoubleDouble denominator;
    for (std::size_t j = 0; j < points_.size(); ++j) {
        // Exact: the distance to the node carries no rounding into the sums.
        const DoubleDouble difference = TwoSum(u, -static_cast<double>(j));
        if (difference.hi == 0.0) {
            return points_[j];
        }
        const DoubleDouble term = weights_[j] / difference;
        x = x + term * points_[j].x;
        y = y + term * points_[j].y;
        denominator = denominator + term;
    }
    // The sum cancels to zero only for u astronomically far outside the nodes, where the
    // polynomial has no useful value anyway; answer the origin there rather than NaN.
    if (denominator.hi == 0.0) {
        return {};
    }
    return {(x / denominator).hi, (y / denominator).hi};
}

} // namespace curvemath
