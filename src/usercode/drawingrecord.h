#pragma once

#include "core/palette.h"
#include "core/pointlist.h"

#include <crv415/usercode.h>

#include <cstdint>
#include <vector>

namespace crv415 {

// What a module drew through the drawing services during one repaint, in the order it drew,
// so that it can be drawn again elsewhere and set against another module's drawing.
struct DrawingRecord {
    // A polyline through points[first .. first + count), or, with count 0, a dot at
    // points[first]; in the palette colour it had when it was drawn.
    struct Shape {
        int32_t first = 0;
        int32_t count = 0;
        TColor colour = 0;

        bool IsDot() const { return count == 0; }
        friend bool operator==(const Shape &, const Shape &) = default;
    };

    std::vector<TPoint> points;
    std::vector<Shape> shapes;

    void Clear() {
        points.clear();
        shapes.clear();
    }
    // A polyline of fewer than two points draws nothing, in the window as here.
    void AddPolyline(const TPoint *polyline, int32_t count, TColor colour) {
        if (!polyline || count < 2) {
            return;
        }
        shapes.push_back({static_cast<int32_t>(points.size()), count, colour});
        points.insert(points.end(), polyline, polyline + count);
    }
    void AddDot(int32_t x, int32_t y, TColor colour) {
        shapes.push_back({static_cast<int32_t>(points.size()), 0, colour});
        points.push_back({x, y});
    }
};

} // namespace crv415
