#include "core/pointlist.h"

#include <cmath>
#include <limits>

namespace crv415 {

namespace {

// |a - b| for any two 32-bit values fits an unsigned 64-bit square only after
// the difference is taken in 64 bits; its square is below 2^64.
uint64_t Square(int32_t a, int32_t b) {
    const int64_t d = int64_t{a} - int64_t{b};
    const uint64_t m = static_cast<uint64_t>(d < 0 ? -d : d);
    return m * m;
}

} // namespace

bool FindPointAt(const std::vector<TPoint> &points, int32_t x, int32_t y, int32_t hitRadius,
                 int32_t &index) {
    const uint64_t limit = Square(hitRadius, 0);
    for (auto i = static_cast<int64_t>(points.size()) - 1; i >= 0; --i) {
        const TPoint &p = points[static_cast<size_t>(i)];
        // Each square is below 2^64, but their sum may not be: compare
        // without adding when the first alone is already too far.
        const uint64_t dx2 = Square(p.X, x);
        if (dx2 > limit) {
            continue;
        }
        if (Square(p.Y, y) <= limit - dx2) {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

void AppendPoint(std::vector<TPoint> &points, TPoint p) {
    points.push_back(p);
    if (points.size() > static_cast<size_t>(kMaxPoints)) {
        points.erase(points.begin());
    }
}

int32_t ToClientCoordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::floor(value);
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(rounded);
}

} // namespace crv415
