#pragma once

#include "compare/drawingdistance.h"
#include "core/palette.h"
#include "usercode/drawingrecord.h"

#include <QColor>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QPainter;

namespace crv415 {

// Draws what a record holds into painter within area as the window's canvas drew it, each
// shape in colourOf(the palette colour it was drawn in).
void DrawRecord(QPainter &painter, const QRect &area, const DrawingRecord &record,
                const std::function<QColor(TColor)> &colourOf);

// The pixels a record leaves drawn in a picture of size on background, outside the areas
// leftOut, as DrawnPixels::IndicesFromPicture numbers them: a shape in the background colour
// hides what it covers, as it does in the window. The work grows with the box the shapes
// lie in and the tiles of it they reach, not with size.
std::vector<uint32_t> RecordedPixels(const DrawingRecord &record, TColor background, QSize size,
                                     const std::vector<QRect> &leftOut);

// Whether two records leave the same pixels drawn, each on its own background: the same
// shapes in the same places, each one seen or hidden alike.
bool SameDrawing(const DrawingRecord &a, TColor backgroundA, const DrawingRecord &b,
                 TColor backgroundB);

} // namespace crv415
