#include "editor/modulepixels.h"

#include "core/pointeditor.h"

#include <QWidget>

namespace crv415 {

std::vector<QRect> WindowsOwnAreas(const PointEditor &points, const QWidget &surface) {
    std::vector<QRect> areas;
    const int r = points.pointRadius;
    for (const TPoint &point : points.points) {
        areas.emplace_back(point.X - r, point.Y - r, 2 * r, 2 * r);
    }
    for (const QWidget *control :
         surface.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            areas.push_back(control->geometry());
        }
    }
    return areas;
}

} // namespace crv415
