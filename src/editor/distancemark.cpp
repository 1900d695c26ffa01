#include "editor/distancemark.h"

#include <QFontMetrics>
#include <QLineF>
#include <QPainter>

#include <cmath>

namespace crv415 {

namespace {

constexpr double kRingRadius = 7;

} // namespace

int WholePixels(double pixels) {
    // A distance is the root of a whole number of square pixels; the small allowance keeps an
    // exact 12 from showing as 13.
    return static_cast<int>(std::ceil(pixels - 1e-9));
}

std::optional<DistanceMark> MarkFor(const DrawingDistance &distance) {
    if (std::isinf(distance.pixels) || distance.pixels <= kMatchTolerance || distance.x < 0) {
        return std::nullopt;
    }
    const QPoint at(distance.x, distance.y);
    const QPoint nearest(distance.nearestX, distance.nearestY);
    return DistanceMark{distance.onFirst ? at : nearest, distance.onFirst ? nearest : at,
                        QStringLiteral("%1 px").arg(WholePixels(distance.pixels))};
}

void PaintDistanceMark(QPainter &painter, const DistanceMark &mark, const QColor &colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 2));
    painter.setBrush(Qt::NoBrush);
    // Pixel centres, so that a ring sits evenly around its pixel.
    const QPointF mine = QPointF(mark.mine) + QPointF(0.5, 0.5);
    const QPointF theirs = QPointF(mark.theirs) + QPointF(0.5, 0.5);
    painter.drawEllipse(mine, kRingRadius, kRingRadius);
    painter.drawEllipse(theirs, kRingRadius, kRingRadius);
    const QLineF between(mine, theirs);
    if (between.length() > 2 * kRingRadius) {
        const QPointF step = (theirs - mine) * (kRingRadius / between.length());
        painter.drawLine(QLineF(mine + step, theirs - step));
    }
    // Beside the module's ring, on the side away from the reference's.
    const QFontMetrics metrics(painter.font());
    const QRect text = metrics.boundingRect(mark.label);
    const double side = theirs.x() > mine.x() ? -1 : 1;
    const double x =
        side > 0 ? mine.x() + kRingRadius + 3 : mine.x() - kRingRadius - 3 - text.width();
    const double y = theirs.y() > mine.y() ? mine.y() - kRingRadius - 2
                                           : mine.y() + kRingRadius + metrics.ascent();
    painter.drawText(QPointF(x, y), mark.label);
    painter.restore();
}

} // namespace crv415
