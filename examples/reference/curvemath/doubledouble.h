#pragma once

#include <cmath>

namespace curvemath {

// A number kept as the unevaluated sum hi + lo of two doubles, |lo| at most half a unit in the
// last place of hi: about 106 significant bits, built from double operations whose rounding
// errors are recovered exactly (the error-free transformations of Dekker and Knuth, in the
// arrangement of Hida, Li and Bailey's double-double arithmetic). The operations below are
// their cheaper forms: a sum is accurate to a few units of 2^-106 of |a| + |b| (as a running
// sum needs, not of a result that cancels), a product or quotient to a few units of 2^-106 of
// itself. For finite values only: an infinity or NaN turns the low part into NaN.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

// a + b exactly.
inline DoubleDouble TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a * b exactly; the fused multiply-add yields the rounding error of the product.
inline DoubleDouble TwoProduct(double a, double b) {
    const double product = a * b;
    return {product, std::fma(a, b, -product)};
}

namespace detail {

// a + b exactly, provided |a| >= |b| or a is 0.
inline DoubleDouble QuickTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

} // namespace detail

inline DoubleDouble operator-(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble sum = TwoSum(a.hi, b.hi);
    return detail::QuickTwoSum(sum.hi, sum.lo + (a.lo + b.lo));
}

inline DoubleDouble operator*(DoubleDouble a, double b) {
    const DoubleDouble product = TwoProduct(a.hi, b);
    return detail::QuickTwoSum(product.hi, product.lo + a.lo * b);
}

// One quotient digit in double, a second one from the exact remainder left by the first.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    const double first = a.hi / b.hi;
    const DoubleDouble taken = b * first;
    const DoubleDouble remainder = TwoSum(a.hi, -taken.hi);
    const double second = (remainder.hi + ((remainder.lo - taken.lo) + a.lo)) / b.hi;
    return detail::QuickTwoSum(first, second);
}

} // namespace curvemath
