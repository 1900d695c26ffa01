#pragma once

#include "curvemath/vec2.h"

#include <cstddef>
#include <span>
#include <vector>

namespace curvemath {

// The triangle of intermediate polygons that de Casteljau's and de Boor's algorithms build:
// level 0 is the starting polygon of n points, every further level has one point fewer, and
// the last level (n - 1) is the single point on the curve. Kept in one buffer that is reused
// from one construction to the next.
class Construction {
public:
    // Rebuilds the triangle over base. mix(level, index, a, b) returns point index of level
    // from the two neighbours a = previous[index] and b = previous[index + 1].
    template <class Mix>
    void Build(std::span<const Vec2> base, Mix mix) {
        base_ = base.size();
        points_.reserve(base_ * (base_ + 1) / 2);
        points_.assign(base.begin(), base.end());
        std::size_t previous = 0;
        for (std::size_t level = 1; level < base_; ++level) {
            const std::size_t count = base_ - level;
            for (std::size_t i = 0; i < count; ++i) {
                points_.push_back(mix(level, i, points_[previous + i], points_[previous + i + 1]));
            }
            previous += count + 1;
        }
    }

    void Clear() {
        points_.clear();
        base_ = 0;
    }

    // Number of levels, equal to the size of the starting polygon; 0 when it was empty.
    std::size_t LevelCount() const { return base_; }

    // The polygon of one level, base_ - level points; empty for a level that does not exist.
    std::span<const Vec2> Level(std::size_t level) const {
        if (level >= base_) {
            return {};
        }
        const std::size_t offset = level * base_ - level * (level - 1) / 2;
        return std::span<const Vec2>(points_).subspan(offset, base_ - level);
    }

private:
    std::vector<Vec2> points_;
    std::size_t base_ = 0;
};

} // namespace curvemath
