#include "editor/drawingsurface.h"

#include "core/chosenpoint.h"
#include "core/pointlist.h"
#include "editor/drawingareaaccessible.h"
#include "editor/framework.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace crv415 {

DrawingSurface::DrawingSurface(TfrmCRV415 *window) : QWidget(window), window_(window) {
    // Plain moves update the cursor position and shape, so track them too.
    setMouseTracking(true);
    // The whole picture is painted on every repaint, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click or Tab gives it the keys of the chosen point.
    setFocusPolicy(Qt::StrongFocus);
    DrawingAreaAccessible::InstallFactory();
}

QString DrawingSurface::Description() const {
    return window_->Chosen().Description();
}

bool DrawingSurface::event(QEvent *event) {
    // Over a point of the surface itself, not over a panel in front of it.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        int32_t index = -1;
        if (!childAt(help->pos()) &&
            window_->Points().FindPointAt(help->pos().x(), help->pos().y(), index)) {
            QToolTip::showText(help->globalPos(), TfrmCRV415::kPointTip, this);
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
    painter.fillRect(rect(), window_->Color());
    window_->FormPaint(painter);
    if (hasFocus() && keyboard_) {
        window_->PaintChosenMark(painter);
    }
}

void DrawingSurface::mousePressEvent(QMouseEvent *event) {
    if (keyboard_) {
        keyboard_ = false;
        update();
    }
    window_->FormMouseDown(event->button(), event->modifiers(),
                           ToClientCoordinate(event->position().x()),
                           ToClientCoordinate(event->position().y()));
}

// The second press of a double click is a press like any other.
void DrawingSurface::mouseDoubleClickEvent(QMouseEvent *event) {
    mousePressEvent(event);
}

void DrawingSurface::mouseMoveEvent(QMouseEvent *event) {
    window_->FormMouseMove(event->modifiers(), ToClientCoordinate(event->position().x()),
                           ToClientCoordinate(event->position().y()));
}

void DrawingSurface::mouseReleaseEvent(QMouseEvent *event) {
    window_->FormMouseUp(event->button(), event->modifiers(),
                         ToClientCoordinate(event->position().x()),
                         ToClientCoordinate(event->position().y()));
}

void DrawingSurface::keyPressEvent(QKeyEvent *event) {
    if (window_->FormKeyDown(event->key(), event->modifiers())) {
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
