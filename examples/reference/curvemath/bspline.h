#pragma once

#include "curvemath/construction.h"
#include "curvemath/vec2.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace curvemath {

// Whether knots suit a B-spline of this degree over count control points: 0 <= degree <
// count, at least count + degree + 1 knots (only that many are used, the rest are ignored),
// non-decreasing over those, and a non-empty domain knots[degree] < knots[count].
bool BSplineDefined(std::size_t count, int degree, std::span<const int32_t> knots);

// Knots for "endpoint continuity": degree + 1 copies of 0, then 1, 2, ... inside, then
// degree + 1 copies of count - degree, count + degree + 1 values in all. The curve then starts
// at the first control point and ends at the last. Empty when count <= degree or degree < 0.
void ClampedKnots(std::size_t count, int degree, std::vector<int32_t> &out);

// A B-spline curve: degree, control points and integer knots, evaluated in double precision
// so that knot values anywhere in the 32-bit range work and no span of zero length is ever
// divided by. The domain is [knots[degree], knots[count]]; parameters are clamped into it.
// At an inner knot the curve takes the value of the span that begins there, and at the end
// of the domain that of the last non-empty span, so the closed domain is covered.
class BSpline {
public:
    // Takes the curve over; returns whether it is defined (BSplineDefined). An undefined
    // curve has no points, an empty domain and draws nothing.
    bool Assign(std::span<const Vec2> control, std::span<const int32_t> knots, int degree);

    bool Defined() const { return defined_; }
    double DomainBegin() const;
    double DomainEnd() const;

    // The point at u by de Boor's algorithm; (0, 0) for an undefined curve.
    Vec2 At(double u) const;

    // De Boor's construction at u: level 0 holds the degree + 1 control points that act on
    // u's span, each level interpolates its predecessor, the last level is the point at u.
    // Empty for an undefined curve.
    void DeBoorConstruction(double u, Construction &out) const;

    // The values of all count basis functions at u, by the Cox-de Boor recursion. They are
    // non-negative and sum to 1 on the domain. Empty for an undefined curve.
    void Basis(double u, std::vector<double> &out) const;

private:
    // The index k of the span [knots[k], knots[k+1]) that u belongs to, degree <= k < count.
    std::size_t Span(double u) const;
    double Clamp(double u) const;
    double DeBoorWeight(std::size_t level, std::size_t j, double u) const;

    bool defined_ = false;
    std::size_t degree_ = 0;
    std::vector<Vec2> control_;
    std::vector<double> knots_;
    mutable std::vector<Vec2> work_;
};

} // namespace curvemath
