/*
 * Turns key presses into operations on the chosen point and paints its mark. KeyDown passes the
 * key to chosen_, asks the surface to repaint, sends Changed only when the points themselves
 * changed, and then tells assistive tools that the surface's description is new. PaintMark reads
 * the chosen index afresh at each paint.
 */
#include "editor/pointkeys.h"

#include <QAccessible>
#include <QCursor>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace crv415 {

PointKeys::PointKeys(PointEditor &points, QWidget &surface, std::function<QRect()> drawingArea,
                     QObject *parent)
    : QObject(parent), points_(points), chosen_(points), surface_(surface),
      drawingArea_(std::move(drawingArea)) {}

bool PointKeys::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const int32_t step = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    bool changed = false;
    switch (key) {
    case Qt::Key_BracketRight:
    case Qt::Key_PageDown:
        chosen_.Next();
        break;
    case Qt::Key_BracketLeft:
    case Qt::Key_PageUp:
        chosen_.Previous();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Each comparison counts as 0 or 1, so an axis gets -1, 0 or 1 times the step: Shift with
        // Up gives MoveBy(0, -10), as y grows downwards.
        changed = chosen_.MoveBy(step * ((key == Qt::Key_Right) - (key == Qt::Key_Left)),
                                 step * ((key == Qt::Key_Down) - (key == Qt::Key_Up)));
        break;
    case Qt::Key_Delete:
        changed = chosen_.Remove();
        break;
    case Qt::Key_Insert: {
        const QRect area = drawingArea_();
        const QPoint pointer = surface_.mapFromGlobal(QCursor::pos());
        // A pointer over a child widget counts as elsewhere, so the new point goes to the centre
        // instead of under that control.
        const QPoint at =
            area.contains(pointer) && !surface_.childAt(pointer) ? pointer : area.center();
        chosen_.Insert(TPoint{at.x(), at.y()});
        changed = true;
        break;
    }
    default:
        return false;
    }
    // Choosing another point moves the mark, so a repaint is due even when no point changed.
    surface_.update();
    if (changed) {
        emit Changed();
    }
    QAccessibleEvent described(&surface_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
    return true;
}

void PointKeys::PaintMark(QPainter &painter) const {
    const int32_t index = chosen_.Index();
    if (index < 0) {
        return;
    }
    const TPoint &point = points_.points[static_cast<size_t>(index)];
    // A negative radius counts as 0. Radius 3 gives a reach of 7, so the mark starts 7 pixels left
    // of and above the point and is 14 wide.
    const int reach = std::max(points_.pointRadius, 0) + 4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(surface_.palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRect(point.X - reach, point.Y - reach, 2 * reach, 2 * reach));
    painter.restore();
}

} // namespace crv415
