/*
 * Collects rectangles in the surface's own coordinates, a square around each control point and the
 * geometry of each visible direct child, read afresh on each call and possibly overlapping.
 */
#include "editor/modulepixels.h"

#include "editor/drawingsurface.h"
#include "editor/framework.h"

namespace crv415 {

std::vector<QRect> WindowsOwnAreas(const TfrmCRV415 &window) {
    std::vector<QRect> areas;
    const int r = window.Points().pointRadius;
    for (const TPoint &point : window.Points().points) {
        areas.emplace_back(point.X - r, point.Y - r, 2 * r, 2 * r);
    }
    for (const QWidget *control :
         window.Surface()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            areas.push_back(control->geometry());
        }
    }
    return areas;
}

} // namespace crv415
