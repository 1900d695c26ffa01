/*
 * Turns a computed coordinate into a 32-bit integer, settling NaN and both range ends before the
 * cast, because casting an out-of-range double is undefined behaviour.
 */
#include "curvemath/pixel.h"

#include <cmath>
#include <limits>

namespace curvemath {

int32_t ToPixel(double value) {
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= kMin) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= kMax) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(std::round(value));
}

} // namespace curvemath
