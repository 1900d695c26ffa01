#pragma once

#include <crv415/usercode.h>

#include <cstdint>
#include <vector>

namespace crv415 {

// The control points and their editing by mouse gestures: a press grabs the
// point under it, moves drag it, a release ends the drag (deleting the point
// with Ctrl held) or, away from any point, adds one. Plain logic; the window
// feeds it the gestures in client coordinates.
class PointEditor {
public:
    // Newest point first, within hitRadius.
    bool FindPointAt(int32_t x, int32_t y, int32_t &index) const;

    // Only the press decides whether a point is grabbed. A press begins a new
    // gesture: the release of one that Clear ended, if it never came, is no
    // longer awaited.
    void Press(int32_t x, int32_t y);
    // True when a dragged point moved there.
    bool Move(int32_t x, int32_t y);
    void Release(bool ctrl, int32_t x, int32_t y);
    // Removes every point; a drag in progress ends, and its release is no click.
    void Clear();
    // Lets go of a dragged point where it is: its release, if it still comes, is no click.
    void EndDrag();

    const TPoint *GetPoints() const { return points.empty() ? nullptr : points.data(); }
    int32_t GetPointCount() const { return static_cast<int32_t>(points.size()); }
    bool IsDragging() const { return draggedIndex != -1; }

    // The points in the order they were added.
    std::vector<TPoint> points;
    int32_t draggedIndex = -1;
    int32_t pointRadius = kDefaultRadius;
    int32_t hitRadius = kDefaultRadius;

    static constexpr int32_t kDefaultRadius = 3;

private:
    // Set when Clear ends a drag, so that the button's release neither adds a
    // point nor touches one that no longer exists.
    bool dragCancelled_ = false;
};

} // namespace crv415
