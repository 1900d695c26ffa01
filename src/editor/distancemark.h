#pragma once

#include "compare/drawingdistance.h"

#include <QColor>
#include <QPoint>
#include <QString>

#include <optional>

class QPainter;

namespace crv415 {

// Where the module's drawing is farthest from the reference's, as the drawing area marks it:
// the pixel on the module's drawing, the nearest on the reference's (or the other way round,
// whichever the largest distance was measured from), and the distance in words ("13 px").
struct DistanceMark {
    QPoint mine;
    QPoint theirs;
    QString label;
};

// The mark for a distance measured from the module's drawing (first) to the reference's
// (second); none when the two match within the tolerance or one of them draws nothing.
std::optional<DistanceMark> MarkFor(const DrawingDistance &distance);

// A ring around each of the two pixels, a line joining the rings and the label beside the
// ring on the module's drawing, in colour. A notice: painted over the drawing, never part of it.
void PaintDistanceMark(QPainter &painter, const DistanceMark &mark, const QColor &colour);

// The distance as the notices give it, in whole pixels rounded up.
int WholePixels(double pixels);

} // namespace crv415
