#include "curvemath/polynomial.h"

#include <cmath>

namespace curvemath {

namespace {

// The weights only matter up to a common factor; keeping them below this bound lets point
// counts far beyond the host's 65 work without overflowing to infinity.
constexpr double kWeightBound = 1e200;

} // namespace

void InterpolatingPolynomial::Fit(std::span<const Vec2> points) {
    points_.assign(points.begin(), points.end());
    weights_.resize(points_.size());
    if (points_.empty()) {
        return;
    }
    // For the nodes 0..m the barycentric weights are (-1)^j C(m, j).
    const double m = static_cast<double>(points_.size() - 1);
    weights_[0] = 1.0;
    for (std::size_t j = 0; j + 1 < weights_.size(); ++j) {
        const double jd = static_cast<double>(j);
        weights_[j + 1] = -weights_[j] * (m - jd) / (jd + 1.0);
        if (std::fabs(weights_[j + 1]) > kWeightBound) {
            for (std::size_t k = 0; k <= j + 1; ++k) {
                weights_[k] /= kWeightBound;
            }
        }
    }
}

Vec2 InterpolatingPolynomial::At(double u) const {
    if (points_.empty()) {
        return {};
    }
    Vec2 numerator;
    double denominator = 0.0;
    for (std::size_t j = 0; j < points_.size(); ++j) {
        const double difference = u - static_cast<double>(j);
        if (difference == 0.0) {
            return points_[j];
        }
        const double term = weights_[j] / difference;
        numerator = numerator + term * points_[j];
        denominator += term;
    }
    // The sum cancels to zero only for u astronomically far outside the nodes, where the
    // polynomial has no useful value anyway; answer the origin there rather than NaN.
    if (denominator == 0.0) {
        return {};
    }
    return (1.0 / denominator) * numerator;
}

} // namespace curvemath
