/*
 * Collects the rectangles that the window's own drawing covers: a square for each control point,
 * then the geometry of each visible direct child of the surface.
 */
#include "editor/modulepixels.h"

#include "core/pointeditor.h"

#include <QWidget>

namespace crv415 {

std::vector<QRect> WindowsOwnAreas(const PointEditor &points, const QWidget &surface) {
    std::vector<QRect> areas = ControlPointAreas(points.points, points.pointRadius);
    for (const QWidget *control :
         surface.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // While the surface itself is hidden its children are not visible either, and only the
        // points' squares remain.
        if (control->isVisible()) {
            areas.push_back(control->geometry());
        }
    }
    return areas;
}

std::vector<QRect> ControlPointAreas(const std::vector<TPoint> &points, int32_t radius) {
    std::vector<QRect> areas;
    areas.reserve(points.size());
    for (const TPoint &point : points) {
        areas.emplace_back(point.X - radius, point.Y - radius, 2 * radius, 2 * radius);
    }
    return areas;
}

} // namespace crv415
