#include "curvemath/bspline.h"

#include <algorithm>

namespace curvemath {

bool BSplineDefined(std::size_t count, int degree, std::span<const int32_t> knots) {
    if (degree < 0 || static_cast<std::size_t>(degree) >= count) {
        return false;
    }
    const std::size_t d = static_cast<std::size_t>(degree);
    const std::size_t need = count + d + 1;
    if (knots.size() < need) {
        return false;
    }
    const auto used = knots.first(need);
    return std::is_sorted(used.begin(), used.end()) && used[d] < used[count];
}

void ClampedKnots(std::size_t count, int degree, std::vector<int32_t> &out) {
    out.clear();
    if (degree < 0 || static_cast<std::size_t>(degree) >= count) {
        return;
    }
    const std::size_t d = static_cast<std::size_t>(degree);
    const int32_t end = static_cast<int32_t>(count - d);
    out.reserve(count + d + 1);
    out.insert(out.end(), d + 1, 0);
    for (int32_t inner = 1; inner < end; ++inner) {
        out.push_back(inner);
    }
    out.insert(out.end(), d + 1, end);
}

bool BSpline::Assign(std::span<const Vec2> control, std::span<const int32_t> knots, int degree) {
    defined_ = BSplineDefined(control.size(), degree, knots);
    if (!defined_) {
        degree_ = 0;
        control_.clear();
        knots_.clear();
        return false;
    }
    degree_ = static_cast<std::size_t>(degree);
    control_.assign(control.begin(), control.end());
    const auto used = knots.first(control.size() + degree_ + 1);
    knots_.assign(used.begin(), used.end());
    return true;
}

double BSpline::DomainBegin() const {
    return defined_ ? knots_[degree_] : 0.0;
}

double BSpline::DomainEnd() const {
    return defined_ ? knots_[control_.size()] : 0.0;
}

double BSpline::Clamp(double u) const {
    // NaN fails the first comparison and lands on the domain's start.
    if (!(u > DomainBegin())) {
        return DomainBegin();
    }
    return std::min(u, DomainEnd());
}

std::size_t BSpline::Span(double u) const {
    const std::size_t count = control_.size();
    const auto first = knots_.begin() + static_cast<std::ptrdiff_t>(degree_);
    const auto last = knots_.begin() + static_cast<std::ptrdiff_t>(count + 1);
    // The first knot of knots[degree..count] beyond u closes the span; knots[degree] <= u.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(first, last, u) - knots_.begin()) - 1;
    k = std::min(k, count - 1);
    // Only at the end of the domain: step back over repeated end knots to a span of length.
    while (knots_[k] == knots_[k + 1]) {
        --k;
    }
    return k;
}

double BSpline::DeBoorWeight(std::size_t level, std::size_t j, double u) const {
    // For j in the span's triangle the interval [knots[j], knots[j + degree + 1 - level]]
    // contains the span itself, so its length is positive.
    return (u - knots_[j]) / (knots_[j + degree_ + 1 - level] - knots_[j]);
}

Vec2 BSpline::At(double u) const {
    if (!defined_) {
        return {};
    }
    u = Clamp(u);
    const std::size_t k = Span(u);
    const std::size_t d = degree_;
    work_.assign(control_.begin() + static_cast<std::ptrdiff_t>(k - d),
                 control_.begin() + static_cast<std::ptrdiff_t>(k + 1));
    for (std::size_t level = 1; level <= d; ++level) {
        for (std::size_t i = d; i >= level; --i) {
            const double alpha = DeBoorWeight(level, k - d + i, u);
            work_[i] = Lerp(work_[i - 1], work_[i], alpha);
        }
    }
    return work_[d];
}

void BSpline::DeBoorConstruction(double u, Construction &out) const {
    if (!defined_) {
        out.Clear();
        return;
    }
    u = Clamp(u);
    const std::size_t k = Span(u);
    const std::size_t d = degree_;
    const auto active = std::span<const Vec2>(control_).subspan(k - d, d + 1);
    out.Build(active, [this, k, d, u](std::size_t level, std::size_t i, Vec2 a, Vec2 b) {
        return Lerp(a, b, DeBoorWeight(level, k - d + level + i, u));
    });
}

void BSpline::Basis(double u, std::vector<double> &out) const {
    out.clear();
    if (!defined_) {
        return;
    }
    u = Clamp(u);
    const std::size_t count = control_.size();
    // Degree 0: the indicator of u's span; then raise the degree one step at a time, with
    // the convention that a term over a zero-length interval is 0.
    out.assign(count + degree_, 0.0);
    out[Span(u)] = 1.0;
    for (std::size_t p = 1; p <= degree_; ++p) {
        for (std::size_t i = 0; i + p < count + degree_; ++i) {
            double value = 0.0;
            const double rising = knots_[i + p] - knots_[i];
            if (rising > 0.0) {
                value += (u - knots_[i]) / rising * out[i];
            }
            const double falling = knots_[i + p + 1] - knots_[i + 1];
            if (falling > 0.0) {
                value += (knots_[i + p + 1] - u) / falling * out[i + 1];
            }
            out[i] = value;
        }
    }
    out.resize(count);
}

} // namespace curvemath
