/*
 * Keeps a keyboard selection over the editor's list of points by storing just a position, which
 * may lie past the end once the list has shrunk. Readers therefore go through Index(), which fits
 * the stored value to the present count, and the editing methods then work on the editor's own
 * points.
 */
#include "core/chosenpoint.h"

#include "core/pointlist.h"

#include <algorithm>
#include <limits>

namespace crv415 {

namespace {

// Saturating, as a mouse position is: a point at the edge of the range stays there.
int32_t Shifted(int32_t value, int32_t by) {
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow; 2147483647 moved by 1
    // stays 2147483647.
    const int64_t moved = static_cast<int64_t>(value) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t ChosenPoint::Index() const {
    const int32_t count = editor_.GetPointCount();
    return count == 0 ? -1 : std::clamp(index_, 0, count - 1);
}

void ChosenPoint::Next() {
    const int32_t count = editor_.GetPointCount();
    if (count > 0) {
        index_ = (Index() + 1) % count;
    }
}

void ChosenPoint::Previous() {
    const int32_t count = editor_.GetPointCount();
    if (count > 0) {
        // Adding count before subtracting 1 keeps the left side of % from going negative: with 3
        // points, index 0 gives 2 % 3 = 2.
        index_ = (Index() + count - 1) % count;
    }
}

bool ChosenPoint::MoveBy(int32_t dx, int32_t dy) {
    const int32_t index = Index();
    if (index < 0) {
        return false;
    }
    TPoint &point = editor_.points[static_cast<size_t>(index)];
    point = TPoint{Shifted(point.X, dx), Shifted(point.Y, dy)};
    return true;
}

bool ChosenPoint::Remove() {
    const int32_t index = Index();
    if (index < 0) {
        return false;
    }
    // A point being dragged is let go first, so that the drag cannot touch a point that went.
    editor_.EndDrag();
    editor_.points.erase(editor_.points.begin() + index);
    // The stored index may now equal the count; Index() brings it back to the new last point, or
    // gives -1 for an empty list.
    index_ = index;
    return true;
}

void ChosenPoint::Insert(TPoint at) {
    editor_.EndDrag();
    AppendPoint(editor_.points, at);
    index_ = editor_.GetPointCount() - 1;
}

QString ChosenPoint::Description() const {
    const int32_t count = editor_.GetPointCount();
    if (count == 0) {
        return QStringLiteral("No control points");
    }
    const TPoint &point = editor_.points[static_cast<size_t>(Index())];
    return QStringLiteral("%1 control %2; point %3 of %1 chosen, at %4, %5")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("point") : QStringLiteral("points"))
        .arg(Index() + 1)
        .arg(point.X)
        .arg(point.Y);
}

} // namespace crv415
