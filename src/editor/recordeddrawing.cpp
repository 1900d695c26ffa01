/*
 * Replays a recorded drawing, either in chosen colours onto a painter or as a two-colour picture
 * from which the drawn pixels are taken. DrawRecord does the painting for both, and RecordedPixels
 * hands it black for the background colour and white for the rest. SameDrawing compares two
 * records without painting them, which is far cheaper when they agree.
 */
#include "editor/recordeddrawing.h"

#include "editor/clippeddrawing.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace crv415 {

void DrawRecord(QPainter &painter, const QRect &area, const DrawingRecord &record,
                const std::function<QColor(TColor)> &colourOf) {
    painter.save();
    // Without smoothing a pixel takes a shape's full colour or none of it, so RecordedPixels can
    // tell drawn from hidden by black alone.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPolygon polyline;
    for (const DrawingRecord::Shape &shape : record.shapes) {
        const QColor colour = colourOf(shape.colour);
        const TPoint *first = record.points.data() + shape.first;
        if (shape.IsDot()) {
            // Widened to 64 bits so that adding 2 to an X of 2147483647 does not overflow.
            const int64_t x = first->X;
            const int64_t y = first->Y;
            DrawEllipseInArea(painter, area, x - 2, y - 2, x + 2, y + 2, colour);
            continue;
        }
        polyline.resize(shape.count);
        for (int32_t i = 0; i < shape.count; ++i) {
            polyline[i] = QPoint(first[i].X, first[i].Y);
        }
        painter.setPen(QPen(colour, 1));
        DrawPolylineInArea(painter, area, polyline.constData(), shape.count);
    }
    painter.restore();
}

DrawnPixels RecordedPixels(const DrawingRecord &record, TColor background, QSize size,
                           const std::vector<QRect> &leftOut) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        // Ends with this block, before the picture's pixels are read.
        QPainter painter(&picture);
        DrawRecord(painter, picture.rect(), record, [background](TColor colour) {
            return colour == background ? Qt::black : Qt::white;
        });
    }
    return DrawnPixels::FromIndices(size,
                                    DrawnPixels::IndicesFromPicture(picture, qRgb(0, 0, 0), leftOut));
}

bool SameDrawing(const DrawingRecord &a, TColor backgroundA, const DrawingRecord &b,
                 TColor backgroundB) {
    return a.points == b.points &&
           std::equal(a.shapes.begin(), a.shapes.end(), b.shapes.begin(), b.shapes.end(),
                      [&](const DrawingRecord::Shape &x, const DrawingRecord::Shape &y) {
                          // Red against blue still counts as the same when neither is its own
                          // background.
                          return x.first == y.first && x.count == y.count &&
                                 (x.colour == backgroundA) == (y.colour == backgroundB);
                      });
}

} // namespace crv415
