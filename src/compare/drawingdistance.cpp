#include "compare/drawingdistance.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace crv415 {

namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();

// The side of a cell of the grid the drawn pixels are filed in for the nearest-pixel search.
constexpr int kCell = 8;

// The drawn pixels of one drawing filed by cells of kCell x kCell over the box both drawings
// lie in, so that the search for the nearest one to a point looks only at the cells around
// it, ring by ring, and the cost of filing grows with that box, not with the drawing area.
class PixelCells {
public:
    PixelCells(const std::vector<QPoint> &points, const QRect &box)
        : left_(box.left()), top_(box.top()), columns_((box.width() + kCell - 1) / kCell),
          rows_((box.height() + kCell - 1) / kCell),
          starts_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1),
          columnStarts_(starts_.size()), pixels_(points.size()) {
        for (const QPoint &point : points) {
            ++starts_[CellOf(point) + 1];
        }
        for (size_t cell = 1; cell < starts_.size(); ++cell) {
            starts_[cell] += starts_[cell - 1];
        }
        std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
        for (const QPoint &point : points) {
            pixels_[next[CellOf(point)]++] = point;
        }
        // The counts again, column by column, so that a stretch of a column is counted at once.
        for (int u = 0; u < columns_; ++u) {
            for (int v = 0; v < rows_; ++v) {
                const size_t cell = Cell(u, v);
                columnStarts_[ColumnIndex(u, v) + 1] =
                    columnStarts_[ColumnIndex(u, v)] + (starts_[cell + 1] - starts_[cell]);
            }
        }
    }

    // The squared distance from (x, y), which lies in the box, to the nearest pixel filed
    // here, and that pixel, exact when it is more than enough; as soon as a pixel within
    // enough (squared) is found, that pixel's.
    int64_t Nearest(QPoint at, int64_t enough, QPoint &nearest) const {
        const int cx = (at.x() - left_) / kCell;
        const int cy = (at.y() - top_) / kCell;
        const int rings = std::max({cx, columns_ - 1 - cx, cy, rows_ - 1 - cy});
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int r = 0; r <= rings; ++r) {
            // Every pixel of ring r lies at least this far off in x or in y.
            const int64_t gap = r == 0 ? 0 : int64_t(r - 1) * kCell + 1;
            if (gap * gap >= best) {
                break;
            }
            // The ring's rows at its top and bottom, then its columns between them; a stretch
            // without pixels, as most are, costs one look at the counts.
            const int left = std::max(0, cx - r);
            const int right = std::min(columns_ - 1, cx + r);
            for (int side = 0; side < (r > 0 ? 2 : 1); ++side) {
                const int v = side == 0 ? cy - r : cy + r;
                if (v >= 0 && v < rows_ && starts_[Cell(right, v) + 1] > starts_[Cell(left, v)]) {
                    for (int u = left; u <= right; ++u) {
                        Scan(Cell(u, v), at, best, nearest);
                    }
                }
            }
            const int top = std::max(0, cy - r + 1);
            const int bottom = std::min(rows_ - 1, cy + r - 1);
            for (const int u : {cx - r, cx + r}) {
                if (r > 0 && u >= 0 && u < columns_ && top <= bottom &&
                    columnStarts_[ColumnIndex(u, bottom) + 1] > columnStarts_[ColumnIndex(u, top)]) {
                    for (int v = top; v <= bottom; ++v) {
                        Scan(Cell(u, v), at, best, nearest);
                    }
                }
            }
            if (best <= enough) {
                break;
            }
        }
        return best;
    }

private:
    size_t Cell(int u, int v) const {
        return static_cast<size_t>(v) * static_cast<size_t>(columns_) + static_cast<size_t>(u);
    }
    size_t ColumnIndex(int u, int v) const {
        return static_cast<size_t>(u) * static_cast<size_t>(rows_) + static_cast<size_t>(v);
    }
    void Scan(size_t cell, QPoint at, int64_t &best, QPoint &nearest) const {
        for (uint32_t i = starts_[cell]; i < starts_[cell + 1]; ++i) {
            const int64_t dx = pixels_[i].x() - at.x();
            const int64_t dy = pixels_[i].y() - at.y();
            const int64_t d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                nearest = pixels_[i];
            }
        }
    }
    size_t CellOf(QPoint point) const {
        return Cell((point.x() - left_) / kCell, (point.y() - top_) / kCell);
    }

    int left_;
    int top_;
    int columns_;
    int rows_;
    // Where each cell's pixels start in pixels_, cells in rows; and the same counts summed
    // column by column.
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> columnStarts_;
    std::vector<QPoint> pixels_;
};

// The largest squared distance from a pixel of from to the nearest one of to, and where: the
// pixel and its nearest. A pixel whose search finds one of to's within the largest distance so
// far (at first, largest) cannot raise it, so its search stops there (Taha and Hanbury's early
// break); the others are searched to the exact nearest. The result is exact where it exceeds
// the largest it started from.
struct Farthest {
    int64_t squared = 0;
    QPoint at{-1, -1};
    QPoint nearest{-1, -1};
};

Farthest FindFarthest(const std::vector<QPoint> &from, const PixelCells &to, int64_t largest) {
    Farthest result;
    result.squared = largest;
    QPoint nearest;
    for (const QPoint &point : from) {
        const int64_t d = to.Nearest(point, result.squared, nearest);
        if (d > result.squared) {
            result = {d, point, nearest};
        }
    }
    return result;
}

std::vector<QPoint> Points(const std::vector<uint32_t> &indices, int width, QRect &box) {
    std::vector<QPoint> points;
    points.reserve(indices.size());
    const auto w = static_cast<uint32_t>(width);
    for (const uint32_t index : indices) {
        points.emplace_back(static_cast<int>(index % w), static_cast<int>(index / w));
    }
    if (!indices.empty()) {
        // Row-major order: the first and the last index give the rows.
        int left = points.front().x();
        int right = left;
        for (const QPoint &point : points) {
            left = std::min(left, point.x());
            right = std::max(right, point.x());
        }
        box |= QRect(QPoint(left, points.front().y()), QPoint(right, points.back().y()));
    }
    return points;
}

// The pixels compared at once with the background before they are looked at one by one.
constexpr int kBlock = 64;
using BackgroundBlock = std::array<QRgb, kBlock>;

// Adds rowStart + x for the pixels line[begin..end) that are not the background. Runs over
// every picture of a check, most of it background: a block that is all background, pixel for
// pixel, is passed over by one memcmp (vector instructions), and only a block with a drawn
// pixel in it is looked at pixel by pixel.
void AddDrawnIndices(const QRgb *line, int begin, int end, const BackgroundBlock &background,
                     uint32_t rowStart, std::vector<uint32_t> &indices) {
    for (int x = begin; x < end; x += kBlock) {
        const int count = std::min(kBlock, end - x);
        const size_t bytes = static_cast<size_t>(count) * sizeof(QRgb);
        if (std::memcmp(line + x, background.data(), bytes) == 0) {
            continue;
        }
        for (int i = x; i < x + count; ++i) {
            if ((line[i] | 0xff000000u) != background[0]) {
                indices.push_back(rowStart + static_cast<uint32_t>(i));
            }
        }
    }
}

} // namespace

DrawnPixels::DrawnPixels(QSize size)
    : size_(size), flags_(static_cast<size_t>(size.width()) * static_cast<size_t>(size.height())) {}

std::vector<uint32_t> DrawnPixels::IndicesFromPicture(const QImage &picture, uint32_t background,
                                                      const std::vector<QRect> &leftOut) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> areas;
    for (const QRect &area : leftOut) {
        const QRect inside = area.intersected(pixels.rect());
        if (!inside.isEmpty()) {
            areas.push_back(inside);
        }
    }
    BackgroundBlock backgroundBlock;
    backgroundBlock.fill(background | 0xff000000u);
    std::vector<uint32_t> indices;
    // The runs [begin, end) of one row that the areas leave out.
    std::vector<std::pair<int, int>> skipped;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        const uint32_t rowStart = static_cast<uint32_t>(y) * static_cast<uint32_t>(pixels.width());
        skipped.clear();
        for (const QRect &area : areas) {
            if (area.top() <= y && y <= area.bottom()) {
                skipped.emplace_back(area.left(), area.right() + 1);
            }
        }
        std::sort(skipped.begin(), skipped.end());
        int x = 0;
        for (const auto &[begin, end] : skipped) {
            if (begin > x) {
                AddDrawnIndices(line, x, begin, backgroundBlock, rowStart, indices);
            }
            x = std::max(x, end);
        }
        AddDrawnIndices(line, x, pixels.width(), backgroundBlock, rowStart, indices);
    }
    return indices;
}

bool DrawnPixels::Empty() const {
    return std::none_of(flags_.begin(), flags_.end(), [](uint8_t flag) { return flag != 0; });
}

std::vector<uint32_t> DrawnPixels::Indices() const {
    std::vector<uint32_t> indices;
    const uint8_t *begin = flags_.data();
    const uint8_t *end = begin + flags_.size();
    // memchr skips the empty stretches that most of a drawing is many bytes at a time.
    for (const void *flag = begin != end ? std::memchr(begin, 1, flags_.size()) : nullptr; flag;) {
        const auto *at = static_cast<const uint8_t *>(flag);
        indices.push_back(static_cast<uint32_t>(at - begin));
        ++at;
        flag = at != end ? std::memchr(at, 1, static_cast<size_t>(end - at)) : nullptr;
    }
    return indices;
}

DrawnPixels DrawnPixels::FromIndices(QSize size, const std::vector<uint32_t> &indices) {
    DrawnPixels drawn(size);
    for (const uint32_t index : indices) {
        if (index < drawn.flags_.size()) {
            drawn.flags_[index] = 1;
        }
    }
    return drawn;
}

DrawingDistance MeasureDrawingDistance(const DrawnPixels &a, const DrawnPixels &b,
                                       double tolerance) {
    return MeasureDrawingDistance(a.Size(), a.Indices(), b.Indices(), tolerance);
}

DrawingDistance MeasureDrawingDistance(QSize size, const std::vector<uint32_t> &a,
                                       const std::vector<uint32_t> &b, double tolerance) {
    DrawingDistance result;
    if (a == b) {
        return result;
    }
    if (a.empty() || b.empty()) {
        result.pixels = kFar;
        result.firstToSecond = a.empty() ? 0 : kFar;
        result.secondToFirst = b.empty() ? 0 : kFar;
        return result;
    }
    QRect box;
    const std::vector<QPoint> pointsA = Points(a, size.width(), box);
    const std::vector<QPoint> pointsB = Points(b, size.width(), box);
    const Farthest fromA = FindFarthest(pointsA, PixelCells(pointsB, box), 0);
    // From b only what can still matter: whether it exceeds the tolerance, and whether it
    // exceeds the distance from a.
    const auto allowed = static_cast<int64_t>(std::floor(std::max(0.0, tolerance) * tolerance));
    const Farthest fromB =
        FindFarthest(pointsB, PixelCells(pointsA, box), std::min(fromA.squared, allowed));
    result.firstToSecond = std::sqrt(static_cast<double>(fromA.squared));
    result.secondToFirst = std::sqrt(static_cast<double>(fromB.squared));
    const bool onFirst = fromA.squared >= fromB.squared;
    const Farthest &farthest = onFirst ? fromA : fromB;
    result.pixels = std::sqrt(static_cast<double>(farthest.squared));
    if (farthest.squared > 0) {
        result.onFirst = onFirst;
        result.x = farthest.at.x();
        result.y = farthest.at.y();
        result.nearestX = farthest.nearest.x();
        result.nearestY = farthest.nearest.y();
    }
    return result;
}

} // namespace crv415
