// Control points and their mouse editing.
#include "editor/drawingsurface.h"
#include "editor/framework.h"
#include "editor/pointlist.h"

bool TfrmCRV415::FindPointAt(int32_t x, int32_t y, int32_t &index) const {
    return crv415::FindPointAt(points, x, y, hitRadius, index);
}

// Only the press decides whether a point is grabbed; button and modifiers
// play no part. A press begins a new gesture: the release of one that Clear
// ended, if it never came here, is no longer awaited.
void TfrmCRV415::FormMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int32_t x, int32_t y) {
    dragCancelled_ = false;
    int32_t index = -1;
    if (FindPointAt(x, y, index)) {
        draggedIndex = index;
    }
}

void TfrmCRV415::FormMouseMove(Qt::KeyboardModifiers, int32_t x, int32_t y) {
    SetStatusText(2, QStringLiteral(" Cursor: %1, %2").arg(x).arg(y));
    if (draggedIndex == -1) {
        int32_t index = -1;
        surface_->setCursor(FindPointAt(x, y, index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    // The centre takes the mouse position itself; the grab offset is not kept.
    points[static_cast<size_t>(draggedIndex)] = TPoint{x, y};
    InvalidateSurface();
}

void TfrmCRV415::FormMouseUp(Qt::MouseButton, Qt::KeyboardModifiers shift, int32_t x, int32_t y) {
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    if (draggedIndex != -1) {
        if (ctrl) {
            points.erase(points.begin() + draggedIndex);
        }
        draggedIndex = -1;
    } else if (dragCancelled_) {
        // The release that ends a drag cut short by Clear is no click.
    } else if (!ctrl) {
        crv415::AppendPoint(points, TPoint{x, y});
    }
    dragCancelled_ = false;
    SetStatusText(1, QStringLiteral(" Points: %1").arg(points.size()));
    InvalidateSurface();
    SessionChanged();
}

void TfrmCRV415::actFileClearExecute() {
    std::vector<TPoint>().swap(points);
    // A drag in progress ends here: its point is gone.
    if (draggedIndex != -1) {
        draggedIndex = -1;
        dragCancelled_ = true;
    }
    SetStatusText(1, QStringLiteral(" Points: 0"));
    InvalidateSurface();
}

const TPoint *TfrmCRV415::GetPoints() const {
    return points.empty() ? nullptr : points.data();
}

int32_t TfrmCRV415::GetPointCount() const {
    return static_cast<int32_t>(points.size());
}

bool TfrmCRV415::IsDragging() const {
    return draggedIndex != -1;
}

int32_t TfrmCRV415::GetDraggedIndex() const {
    return draggedIndex;
}

void TfrmCRV415::SetPointRadius(int32_t radius) {
    pointRadius = radius;
}

void TfrmCRV415::SetHitRadius(int32_t radius) {
    hitRadius = radius;
}
