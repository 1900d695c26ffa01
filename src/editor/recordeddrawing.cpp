/*
 * Turns a drawing record into the numbers of the pixels it leaves drawn, and compares two records
 * without drawing them. RecordedPixels draws the record through DrawRecord into a picture just
 * large enough for it, which RecordBox works out, and searches only the tiles that ReachedTiles
 * marks. It then renumbers the pixels found for the whole area. SameDrawing works from the shapes
 * and points alone.
 */
#include "editor/recordeddrawing.h"

#include "editor/clippeddrawing.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <limits>

namespace crv415 {

// colourOf turns each recorded colour into the one painted, which lets RecordedPixels reduce the
// picture to two colours.
void DrawRecord(QPainter &painter, const QRect &area, const DrawingRecord &record,
                const std::function<QColor(TColor)> &colourOf) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPolygon polyline;
    for (const DrawingRecord::Shape &shape : record.shapes) {
        const QColor colour = colourOf(shape.colour);
        // All shapes share one list of points; first is the shape's offset into it.
        const TPoint *first = record.points.data() + shape.first;
        if (shape.IsDot()) {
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

namespace {

// The side of the tiles in which RecordedPixels looks for drawn pixels.
constexpr int kTile = 32;

// Which tiles of box the shapes of a record can reach: for each, the box around it (a
// polyline piece by piece), widened by a pixel for the toolkit's rounding.
class ReachedTiles {
public:
    // Rounds up so that a partial tile at the edge counts: a box 70 pixels wide gets (70 + 31) /
    // 32 = 3 columns.
    explicit ReachedTiles(const QRect &box)
        : box_(box), columns_((box.width() + kTile - 1) / kTile),
          rows_((box.height() + kTile - 1) / kTile),
          reached_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_)) {}

    // Takes coordinates of the whole area and counts tiles from the box's corner. With the box's
    // left at 10, a shape from x 45 to 80 widens to 44 to 81 and, if the box reaches that far,
    // marks columns 34 / 32 = 1 to 71 / 32 = 2.
    void Add(int64_t left, int64_t top, int64_t right, int64_t bottom) {
        const int64_t x0 = std::max<int64_t>(left - 1, box_.left());
        const int64_t x1 = std::min<int64_t>(right + 1, box_.right());
        const int64_t y0 = std::max<int64_t>(top - 1, box_.top());
        const int64_t y1 = std::min<int64_t>(bottom + 1, box_.bottom());
        // Nothing of the shape lies in the box. Past this test the offsets below are never
        // negative and stay within the tiles.
        if (x0 > x1 || y0 > y1) {
            return;
        }
        for (int64_t v = (y0 - box_.top()) / kTile; v <= (y1 - box_.top()) / kTile; ++v) {
            for (int64_t u = (x0 - box_.left()) / kTile; u <= (x1 - box_.left()) / kTile; ++u) {
                reached_[static_cast<size_t>(v * columns_ + u)] = 1;
            }
        }
    }

    // The reached tiles in the picture of box, runs of neighbours in a row joined.
    std::vector<QRect> Areas() const {
        std::vector<QRect> areas;
        for (int v = 0; v < rows_; ++v) {
            for (int u = 0; u < columns_; ++u) {
                if (!reached_[static_cast<size_t>(v * columns_ + u)]) {
                    continue;
                }
                const int first = u;
                while (u + 1 < columns_ && reached_[static_cast<size_t>(v * columns_ + u + 1)]) {
                    ++u;
                }
                // Whole tiles, so the last one may reach past the picture: three joined tiles over
                // a box 70 wide give a width of 96. A run ends with its row, so no tile is listed
                // twice.
                areas.emplace_back(first * kTile, v * kTile, (u - first + 1) * kTile, kTile);
            }
        }
        return areas;
    }

private:
    QRect box_;
    int columns_;
    int rows_;
    std::vector<uint8_t> reached_;
};

// The part of area the record's shapes can reach: a dot's box, and every polyline's.
QRect RecordBox(const DrawingRecord &record, const QRect &area) {
    // The limits start inside out, so the first point sets all four. With no point at all left
    // stays above right, and the box is empty.
    int64_t left = std::numeric_limits<int64_t>::max();
    int64_t top = left;
    int64_t right = std::numeric_limits<int64_t>::min();
    int64_t bottom = right;
    for (const DrawingRecord::Shape &shape : record.shapes) {
        const TPoint *first = record.points.data() + shape.first;
        const int32_t count = shape.IsDot() ? 1 : shape.count;
        const int64_t reach = shape.IsDot() ? 2 : 0;
        for (int32_t i = 0; i < count; ++i) {
            left = std::min<int64_t>(left, first[i].X - reach);
            right = std::max<int64_t>(right, first[i].X + reach);
            top = std::min<int64_t>(top, first[i].Y - reach);
            bottom = std::max<int64_t>(bottom, first[i].Y + reach);
        }
    }
    if (left > right) {
        return {};
    }
    // Clamped while still 64 bits wide, since a coordinate far outside the area, widened by the
    // reach, may not fit an int.
    const auto clampX = [&area](int64_t x) {
        return static_cast<int>(std::clamp<int64_t>(x, area.left(), area.right()));
    };
    const auto clampY = [&area](int64_t y) {
        return static_cast<int>(std::clamp<int64_t>(y, area.top(), area.bottom()));
    };
    // Widened by a pixel on each side, as ReachedTiles does, so that the box does not cut off what
    // it allows for.
    const QRect box(QPoint(clampX(left - 1), clampY(top - 1)),
                    QPoint(clampX(right + 1), clampY(bottom + 1)));
    return box.intersected(area);
}

} // namespace

std::vector<uint32_t> RecordedPixels(const DrawingRecord &record, TColor background, QSize size,
                                     const std::vector<QRect> &leftOut) {
    const QRect area(QPoint(0, 0), size);
    const QRect box = RecordBox(record, area);
    if (box.isEmpty()) {
        return {};
    }
    // Drawn into a picture of the box only, with the painter moved so that every shape lands
    // on the pixels it has in the whole area.
    QImage picture(box.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is read.
        QPainter painter(&picture);
        painter.translate(-box.topLeft());
        DrawRecord(painter, area, record, [background](TColor colour) {
            // A shape in the background colour is painted black, so it erases what it covers of
            // earlier shapes instead of counting as drawn.
            return colour == background ? Qt::black : Qt::white;
        });
    }
    ReachedTiles tiles(box);
    for (const DrawingRecord::Shape &shape : record.shapes) {
        const TPoint *first = record.points.data() + shape.first;
        if (shape.IsDot()) {
            tiles.Add(int64_t(first->X) - 2, int64_t(first->Y) - 2, int64_t(first->X) + 2,
                      int64_t(first->Y) + 2);
            continue;
        }
        // Marked segment by segment, so a long slanting polyline does not mark all the tiles of
        // its bounding box.
        for (int32_t i = 0; i + 1 < shape.count; ++i) {
            tiles.Add(std::min(first[i].X, first[i + 1].X), std::min(first[i].Y, first[i + 1].Y),
                      std::max(first[i].X, first[i + 1].X), std::max(first[i].Y, first[i + 1].Y));
        }
    }
    std::vector<QRect> leftOutInBox;
    leftOutInBox.reserve(leftOut.size());
    for (const QRect &out : leftOut) {
        // The areas come in the whole area's coordinates, while the picture starts at the box's
        // corner.
        leftOutInBox.push_back(out.translated(-box.topLeft()));
    }
    std::vector<uint32_t> indices =
        DrawnPixels::IndicesFromPicture(picture, qRgb(0, 0, 0), leftOutInBox, tiles.Areas());
    // Numbered in the whole area, in the same order.
    const auto boxWidth = static_cast<uint32_t>(box.width());
    const auto width = static_cast<uint32_t>(size.width());
    for (uint32_t &index : indices) {
        // With an area 100 wide and a box 20 wide at left 10 and top 5, index 47 is row 2, column
        // 7 of the box, so it becomes (2 + 5) * 100 + 7 + 10 = 717.
        index = (index / boxWidth + static_cast<uint32_t>(box.top())) * width + index % boxWidth +
                static_cast<uint32_t>(box.left());
    }
    return indices;
}

bool SameDrawing(const DrawingRecord &a, TColor backgroundA, const DrawingRecord &b,
                 TColor backgroundB) {
    // Of the colours, only whether each is its own background counts, as in RecordedPixels: a red
    // line on white equals the same line in blue on white. False does not prove that the pixels
    // differ, since the same shapes recorded in another order also give false; Measure then
    // compares the pixels.
    return a.points == b.points &&
           std::equal(a.shapes.begin(), a.shapes.end(), b.shapes.begin(), b.shapes.end(),
                      [&](const DrawingRecord::Shape &x, const DrawingRecord::Shape &y) {
                          return x.first == y.first && x.count == y.count &&
                                 (x.colour == backgroundA) == (y.colour == backgroundB);
                      });
}

} // namespace crv415
