/*
 * Keeps a copy of the picture's inputs and draws them afresh in every paint event. SetPicture asks
 * for no repaint itself, so the caller does.
 */
#include "directcanvas.h"

#include <QPainter>

#include <utility>

namespace crv415::bench {

DirectCanvas::DirectCanvas() {
    // Painted whole on every repaint, as the drawing area is.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DirectCanvas::SetPicture(Routine routine, std::vector<TPoint> points,
                              const CurveParameters &parameters, const QColor &background) {
    routine_ = routine;
    points_ = std::move(points);
    parameters_ = parameters;
    background_ = background;
}

void DirectCanvas::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Qt does not erase an opaque widget, so this fill removes the previous picture.
    painter.fillRect(rect(), background_);
    DrawDirectly(painter, routine_, points_, parameters_, colours_);
}

} // namespace crv415::bench
