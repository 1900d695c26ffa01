#pragma once

#include <crv415/usercode.h>

#include <cstdint>
#include <vector>

// Two control points are the same point when both coordinates agree.
inline bool operator==(const TPoint &a, const TPoint &b) {
    return a.X == b.X && a.Y == b.Y;
}

namespace crv415 {

// Mouse editing never keeps more than this many control points.
inline constexpr int kMaxPoints = 65;

// Newest point first, so the point added last wins where points overlap. A
// point exactly hitRadius away is still hit. The squares are formed in 64-bit
// arithmetic from the exact differences, so no radius or position overflows.
bool FindPointAt(const std::vector<TPoint> &points, int32_t x, int32_t y, int32_t hitRadius,
                 int32_t &index);

// Appends p and drops the oldest point when the list would exceed kMaxPoints.
void AppendPoint(std::vector<TPoint> &points, TPoint p);

// Converts a toolkit mouse coordinate to a client coordinate, saturating at
// the 32-bit limits instead of overflowing.
int32_t ToClientCoordinate(double value);

} // namespace crv415
