#include "curvemath/midpoint.h"

#include <algorithm>
#include <cstddef>

namespace curvemath {

namespace {

// Splits the piece of n points at piece into halves written to left[0..n) and left[n-1..2n-1):
// both halves share the curve point at 1/2. row is scratch of n points. The halving is spelt
// out rather than called: at ten levels this loop runs millions of times per repaint.
void SplitPiece(const Vec2 *piece, std::size_t n, Vec2 *left, std::vector<Vec2> &row) {
    row.assign(piece, piece + n);
    Vec2 *r = row.data();
    Vec2 *right = left + (n - 1);
    left[0] = r[0];
    right[n - 1] = r[n - 1];
    for (std::size_t level = 1; level < n; ++level) {
        for (std::size_t i = 0; i + level < n; ++i) {
            r[i].x = 0.5 * (r[i].x + r[i + 1].x);
            r[i].y = 0.5 * (r[i].y + r[i + 1].y);
        }
        left[level] = r[0];
        right[n - 1 - level] = r[n - 1 - level];
    }
}

} // namespace

void MidpointSubdivision(std::span<const Vec2> control, int levels, std::vector<Vec2> &out,
                         std::vector<Vec2> &work) {
    out.assign(control.begin(), control.end());
    const std::size_t n = control.size();
    if (n < 2) {
        return;
    }
    const int rounds = std::clamp(levels, 0, kMaxSubdivisionLevels);
    std::size_t pieces = 1;
    for (int round = 0; round < rounds; ++round) {
        // In place, last piece first: piece j moves to 2j(n - 1), at or beyond where every
        // piece before it still lies, and SplitPiece copies its own source before writing.
        out.resize(2 * pieces * (n - 1) + 1);
        for (std::size_t piece = pieces; piece-- > 0;) {
            SplitPiece(out.data() + piece * (n - 1), n, out.data() + 2 * piece * (n - 1), work);
        }
        pieces *= 2;
    }
}

} // namespace curvemath
