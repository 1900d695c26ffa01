/*
 * Keeps the last measured distance together with copies of everything it was measured from.
 * Measure returns the kept result while its arguments equal those copies; otherwise it measures,
 * replaces the copies and returns the new result. The returned reference is to result_, so the
 * next measurement overwrites what it shows.
 */
#include "editor/recordeddistance.h"

#include "editor/recordeddrawing.h"

namespace crv415 {

namespace {

bool SameRecord(const DrawingRecord &a, const DrawingRecord &b) {
    // The sizes must be compared first: this form of std::equal takes the second range to be at
    // least as long as the first.
    return a.shapes == b.shapes && a.points.size() == b.points.size() &&
           std::equal(a.points.begin(), a.points.end(), b.points.begin(),
                      [](const TPoint &p, const TPoint &q) { return p.X == q.X && p.Y == q.Y; });
}

} // namespace

bool RecordedDistance::Unchanged(const DrawingRecord &first, TColor firstBackground,
                                 const DrawingRecord &second, TColor secondBackground, QSize size,
                                 const std::vector<QRect> &leftOut) const {
    // kept_ keeps the first call from matching the members' initial values. The records come last,
    // as the longest to compare.
    return kept_ && firstBackground == firstBackground_ && secondBackground == secondBackground_ &&
           size == size_ && leftOut == leftOut_ && SameRecord(first, first_) &&
           SameRecord(second, second_);
}

const RecordedDistance::Result &RecordedDistance::Measure(const DrawingRecord &first,
                                                          TColor firstBackground,
                                                          const DrawingRecord &second,
                                                          TColor secondBackground, QSize size,
                                                          const std::vector<QRect> &leftOut) {
    if (Unchanged(first, firstBackground, second, secondBackground, size, leftOut)) {
        return result_;
    }
    // Counts the shortcut below too, not just the drawings turned into pixels.
    ++measurements_;
    // Cleared first, so equal drawings leave firstDrewNothing false, even when both are empty.
    result_ = {};
    // The same shapes in the same places leave the same pixels: nothing to measure, and the
    // usual case for a module that is right.
    if (!SameDrawing(first, firstBackground, second, secondBackground)) {
        const std::vector<uint32_t> a = RecordedPixels(first, firstBackground, size, leftOut);
        const std::vector<uint32_t> b = RecordedPixels(second, secondBackground, size, leftOut);
        result_.firstDrewNothing = a.empty();
        result_.distance = MeasureDrawingDistance(size, a, b, kNearTolerance);
    }
    kept_ = true;
    first_ = first;
    second_ = second;
    firstBackground_ = firstBackground;
    secondBackground_ = secondBackground;
    size_ = size;
    leftOut_ = leftOut;
    return result_;
}

} // namespace crv415
