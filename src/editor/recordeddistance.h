#pragma once

#include "compare/drawingdistance.h"
#include "core/palette.h"
#include "usercode/drawingrecord.h"

#include <QRect>
#include <QSize>

#include <vector>

namespace crv415 {

// How far one drawing may lie from the other and still count as lying on it when the notice
// says in which direction they differ: two drawings of the same curve sampled at other points
// lie up to about 1.4 px apart (a chord rasterised one pixel to each side), which is beyond
// the tolerance of a match but no stroke of its own.
inline constexpr double kNearTolerance = 2 * kMatchTolerance;

// The distance between two recorded drawings (the module's first, the reference's second), as
// the pixels they leave drawn outside the areas left out: measured again only when a drawing,
// a background, the size or the areas changed since the last time, since a repaint that
// changes neither drawing (a window shown again, a notice redrawn) must not pay for it.
class RecordedDistance {
public:
    struct Result {
        // Measured with kNearTolerance as the tolerance of the directed distances.
        DrawingDistance distance;
        // The distance is infinite because the first drawing has no pixel.
        bool firstDrewNothing = false;
    };

    const Result &Measure(const DrawingRecord &first, TColor firstBackground,
                          const DrawingRecord &second, TColor secondBackground, QSize size,
                          const std::vector<QRect> &leftOut);

    // How many times the drawings were measured rather than the last result kept.
    int Measurements() const { return measurements_; }

private:
    bool Unchanged(const DrawingRecord &first, TColor firstBackground, const DrawingRecord &second,
                   TColor secondBackground, QSize size, const std::vector<QRect> &leftOut) const;

    bool kept_ = false;
    DrawingRecord first_;
    DrawingRecord second_;
    TColor firstBackground_ = 0;
    TColor secondBackground_ = 0;
    QSize size_;
    std::vector<QRect> leftOut_;
    Result result_;
    int measurements_ = 0;
};

} // namespace crv415
