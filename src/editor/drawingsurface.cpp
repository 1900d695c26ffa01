#include "editor/drawingsurface.h"

#include "core/chosenpoint.h"
#include "core/pointeditor.h"
#include "core/pointlist.h"
#include "editor/drawingareaaccessible.h"
#include "editor/pointkeys.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace crv415 {

namespace {

// What hovering a point shows.
const QString kPointTip = QStringLiteral("Drag to move; hold Ctrl while releasing to delete");

} // namespace

DrawingSurface::DrawingSurface(PointEditor &points, std::function<QRect()> drawingArea,
                               QWidget *parent)
    : QWidget(parent), points_(points),
      keys_(new PointKeys(points, *this, std::move(drawingArea), this)) {
    // Plain moves update the cursor position and shape, so track them too.
    setMouseTracking(true);
    // The whole picture is painted on every repaint, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click or Tab gives it the keys of the chosen point.
    setFocusPolicy(Qt::StrongFocus);
    DrawingAreaAccessible::InstallFactory();
}

QString DrawingSurface::Description() const {
    return keys_->Chosen().Description();
}

bool DrawingSurface::event(QEvent *event) {
    // Over a point of the surface itself, not over a panel in front of it.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        int32_t index = -1;
        if (!childAt(help->pos()) && points_.FindPointAt(help->pos().x(), help->pos().y(), index)) {
            QToolTip::showText(help->globalPos(), kPointTip, this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void DrawingSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    emit Painting(painter);
    if (hasFocus() && keyboard_) {
        keys_->PaintMark(painter);
    }
}

void DrawingSurface::mousePressEvent(QMouseEvent *event) {
    if (keyboard_) {
        keyboard_ = false;
        update();
    }
    emit Pressed(event->button(), event->modifiers(), ToClientCoordinate(event->position().x()),
                 ToClientCoordinate(event->position().y()));
}

// The second press of a double click is a press like any other.
void DrawingSurface::mouseDoubleClickEvent(QMouseEvent *event) {
    mousePressEvent(event);
}

void DrawingSurface::mouseMoveEvent(QMouseEvent *event) {
    emit Moved(event->modifiers(), ToClientCoordinate(event->position().x()),
               ToClientCoordinate(event->position().y()));
}

void DrawingSurface::mouseReleaseEvent(QMouseEvent *event) {
    emit Released(event->button(), event->modifiers(), ToClientCoordinate(event->position().x()),
                  ToClientCoordinate(event->position().y()));
}

void DrawingSurface::keyPressEvent(QKeyEvent *event) {
    if (keys_->KeyDown(event->key(), event->modifiers())) {
        keyboard_ = true;
    } else {
        QWidget::keyPressEvent(event);
    }
}

void DrawingSurface::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        keyboard_ = true;
    }
    update();
}

void DrawingSurface::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace crv415
