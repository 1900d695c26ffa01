/*
 * Turns press, move and release into edits of the point list. Press sets draggedIndex, Move and
 * Release act on it, and dragCancelled_ carries a drag ended early over to its release.
 */
#include "core/pointeditor.h"

#include "core/pointlist.h"

namespace crv415 {

bool PointEditor::FindPointAt(int32_t x, int32_t y, int32_t &index) const {
    // The qualification is needed: the member of the same name hides the free function.
    return crv415::FindPointAt(points, x, y, hitRadius, index);
}

void PointEditor::Press(int32_t x, int32_t y) {
    dragCancelled_ = false;
    int32_t index = -1;
    if (FindPointAt(x, y, index)) {
        draggedIndex = index;
    }
}

bool PointEditor::Move(int32_t x, int32_t y) {
    if (draggedIndex == -1) {
        return false;
    }
    // The centre takes the mouse position itself; the grab offset is not kept.
    points[static_cast<size_t>(draggedIndex)] = TPoint{x, y};
    return true;
}

void PointEditor::Release(bool ctrl, int32_t x, int32_t y) {
    if (draggedIndex != -1) {
        if (ctrl) {
            points.erase(points.begin() + draggedIndex);
        }
        // Reset after a deletion too, as the index would now name the next point or none.
        draggedIndex = -1;
    } else if (!dragCancelled_ && !ctrl) {
        AppendPoint(points, TPoint{x, y});
    }
    dragCancelled_ = false;
}

void PointEditor::Clear() {
    // Swapping with an empty vector also gives up the storage, which clear() would keep.
    std::vector<TPoint>().swap(points);
    EndDrag();
}

void PointEditor::EndDrag() {
    if (draggedIndex != -1) {
        draggedIndex = -1;
        dragCancelled_ = true;
    }
}

} // namespace crv415
