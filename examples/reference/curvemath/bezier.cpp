#include "curvemath/bezier.h"

#include <cmath>
#include <cstddef>

namespace curvemath {

std::optional<Vec2> DeCasteljauPoint(std::span<const Vec2> control, double t,
                                     std::vector<Vec2> &work) {
    if (control.empty()) {
        return std::nullopt;
    }
    work.assign(control.begin(), control.end());
    // The same weighted sum as Lerp, spelt out: this loop is the whole cost of a curve, and
    // unoptimised builds would otherwise pay a function call for every step.
    Vec2 *row = work.data();
    const double s = 1.0 - t;
    for (std::size_t count = work.size() - 1; count > 0; --count) {
        for (std::size_t i = 0; i < count; ++i) {
            row[i].x = s * row[i].x + t * row[i + 1].x;
            row[i].y = s * row[i].y + t * row[i + 1].y;
        }
    }
    return row[0];
}

void DeCasteljauConstruction(std::span<const Vec2> control, double t, Construction &out) {
    out.Build(control, [t](std::size_t, std::size_t, Vec2 a, Vec2 b) { return Lerp(a, b, t); });
}

double Bernstein(int degree, int index, double t) {
    if (degree < 0 || index < 0 || index > degree) {
        return 0.0;
    }
    // C(degree, index) by the multiplicative formula over the shorter side, so that every
    // partial product is itself a binomial coefficient and stays exact while it fits.
    const int k = index < degree - index ? index : degree - index;
    double binomial = 1.0;
    for (int i = 1; i <= k; ++i) {
        binomial = binomial * (degree - k + i) / i;
    }
    return binomial * std::pow(t, index) * std::pow(1.0 - t, degree - index);
}

std::optional<Vec2> BernsteinPoint(std::span<const Vec2> control, double t) {
    if (control.empty()) {
        return std::nullopt;
    }
    // Nested multiplication: with r = t / (1 - t) the sum of C(n, i) t^i (1 - t)^(n - i) P[i]
    // is (1 - t)^n times a polynomial in r. For t above 1/2 the roles of t and 1 - t swap, so
    // that r stays within [0, 1] and no term can grow or divide by zero.
    const int degree = static_cast<int>(control.size()) - 1;
    const bool fromEnd = t > 0.5;
    const double base = fromEnd ? t : 1.0 - t;
    const double r = (fromEnd ? 1.0 - t : t) / base;
    double binomial = 1.0;
    Vec2 sum;
    for (int step = 0; step <= degree; ++step) {
        const int i = fromEnd ? step : degree - step;
        sum = r * sum + binomial * control[static_cast<std::size_t>(i)];
        // The next coefficient on the way: C(n, i + 1) going up, C(n, i - 1) going down.
        binomial = fromEnd ? binomial * (degree - i) / (i + 1) : binomial * i / (degree - i + 1);
    }
    return std::pow(base, degree) * sum;
}

} // namespace curvemath
