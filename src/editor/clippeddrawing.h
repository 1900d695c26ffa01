#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

#include <cstdint>

class QPainter;

namespace crv415 {

// The host's drawing for the module, bounded by what can be seen: a module may hand over
// any 32-bit coordinate and any radius. The toolkit's work on an ellipse grows with its box.
// A line the raster engine cuts by itself at one pixel per unit, but a scaled painter (a
// screen of two pixels per unit) strokes it whole, and a vector picture keeps six digits of
// each coordinate, which moves the visible part of a line with a far end. Each function
// draws into painter only what falls in area (the drawing surface), and draws it as the
// toolkit draws the whole shape.

// The ellipse inscribed in the box from (left, top) to (right, bottom), the right and bottom
// edges left out, outline and filling in color.
void DrawEllipseInArea(QPainter &painter, const QRect &area, int64_t left, int64_t top,
                       int64_t right, int64_t bottom, const QColor &color);

// The polyline through points[0..count) in the painter's pen.
void DrawPolylineInArea(QPainter &painter, const QRect &area, const QPoint *points, int count);

} // namespace crv415
