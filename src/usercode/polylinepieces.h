#pragma once

#include "usercode/moduleguard.h"

#include <crv415/usercode.h>

#include <algorithm>
#include <cstdint>

namespace crv415 {

// The most points DrawPolyline copies and draws at a time: the host's buffer stays this
// small whatever count the module passes, and the time limit can end the work between two
// pieces.
constexpr int32_t kPolylinePiece = 1 << 16;

// Calls draw(first, n) for the pieces of the polyline points[0..count), in order, each piece
// starting at the point the one before ended on, so that together they draw the polyline.
// Stops at the next piece once stopped() is true; false then.
template <typename Draw, typename Stopped>
bool ForEachPolylinePiece(const TPoint *points, int32_t count, Draw draw, Stopped stopped) {
    for (int64_t start = 0; start + 1 < count; start += kPolylinePiece - 1) {
        if (stopped()) {
            return false;
        }
        const int64_t length = std::min<int64_t>(kPolylinePiece, count - start);
        draw(points + start, static_cast<int32_t>(length));
    }
    return true;
}

// The same, stopping once the time limit has struck the call it serves.
template <typename Draw>
void ForEachPolylinePiece(const TPoint *points, int32_t count, Draw draw) {
    ForEachPolylinePiece(points, count, draw, [] { return guard::timeoutPending.load(); });
}

} // namespace crv415
