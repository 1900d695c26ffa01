#include "editor/drawingsurface.h"

#include "core/pointlist.h"
#include "editor/framework.h"

#include <QMouseEvent>
#include <QPainter>

namespace crv415 {

DrawingSurface::DrawingSurface(TfrmCRV415 *window) : QWidget(window), window_(window) {
    // Plain moves update the cursor position and shape, so track them too.
    setMouseTracking(true);
    // The whole picture is painted on every repaint, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingSurface::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), window_->Color());
    window_->FormPaint(painter);
}

void DrawingSurface::mousePressEvent(QMouseEvent *event) {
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

} // namespace crv415
