#include "compare/drawingdistance.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace crv415 {

namespace {

constexpr double kFar = std::numeric_limits<double>::infinity();

// The side of a cell of the grid the drawn pixels are filed in for the nearest-pixel search.
constexpr int kCell = 8;
// How far a pixel of a cell lies from the cell's middle at most: half a side each way.
const double kCellReach = std::hypot(kCell / 2, kCell / 2);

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
            // Each scan may find a pixel within enough, which ends the search at once.
            for (int side = 0; side < (r > 0 ? 2 : 1); ++side) {
                const int v = side == 0 ? cy - r : cy + r;
                if (v >= 0 && v < rows_ && starts_[Cell(right, v) + 1] > starts_[Cell(left, v)]) {
                    for (int u = left; u <= right; ++u) {
                        if (Scan(Cell(u, v), at, best, nearest, enough)) {
                            return best;
                        }
                    }
                }
            }
            const int top = std::max(0, cy - r + 1);
            const int bottom = std::min(rows_ - 1, cy + r - 1);
            for (const int u : {cx - r, cx + r}) {
                if (r > 0 && u >= 0 && u < columns_ && top <= bottom &&
                    columnStarts_[ColumnIndex(u, bottom) + 1] >
                        columnStarts_[ColumnIndex(u, top)]) {
                    for (int v = top; v <= bottom; ++v) {
                        if (Scan(Cell(u, v), at, best, nearest, enough)) {
                            return best;
                        }
                    }
                }
            }
        }
        return best;
    }

    size_t CellCount() const { return starts_.size() - 1; }
    // The pixels filed in one cell.
    const QPoint *CellBegin(size_t cell) const { return pixels_.data() + starts_[cell]; }
    const QPoint *CellEnd(size_t cell) const { return pixels_.data() + starts_[cell + 1]; }
    // A point at the middle of a cell, no further than kCellReach from any of its pixels.
    QPoint CellMiddle(size_t cell) const {
        const auto columns = static_cast<size_t>(columns_);
        return QPoint(left_ + static_cast<int>(cell % columns) * kCell + kCell / 2,
                      top_ + static_cast<int>(cell / columns) * kCell + kCell / 2);
    }

private:
    size_t Cell(int u, int v) const {
        return static_cast<size_t>(v) * static_cast<size_t>(columns_) + static_cast<size_t>(u);
    }
    size_t ColumnIndex(int u, int v) const {
        return static_cast<size_t>(u) * static_cast<size_t>(rows_) + static_cast<size_t>(v);
    }
    // Whether a pixel within enough was found.
    bool Scan(size_t cell, QPoint at, int64_t &best, QPoint &nearest, int64_t enough) const {
        for (uint32_t i = starts_[cell]; i < starts_[cell + 1]; ++i) {
            const int64_t dx = pixels_[i].x() - at.x();
            const int64_t dy = pixels_[i].y() - at.y();
            const int64_t d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                nearest = pixels_[i];
                if (d <= enough) {
                    return true;
                }
            }
        }
        return false;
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
// pixel and its nearest. The result is exact where it exceeds the largest it started from.
//
// A pixel whose search finds one of to's within the largest distance so far cannot raise it,
// so its search stops there (Taha and Hanbury's early break); the others are searched to the
// exact nearest. Before its pixels, each cell of from is tried as a whole: when the nearest of
// to's pixels lies so close to the cell's middle that no pixel of the cell can be farther than
// the largest so far, the cell is passed over, so that most of a drawing costs one search per
// cell. Cells come in a scattered order, so that a large distance turns up early.
//
// Until a pixel farther than allowed (squared) is found, the searches go on up to allowed when
// that is below the largest so far, so that beyond says whether from has such a pixel at all.
struct Farthest {
    int64_t squared = 0;
    QPoint at{-1, -1};
    QPoint nearest{-1, -1};
    bool beyond = false;
};

Farthest FindFarthest(const PixelCells &from, const PixelCells &to, int64_t largest,
                      int64_t allowed) {
    Farthest result;
    result.squared = largest;
    const size_t count = from.CellCount();
    // A step with no factor in common with the count visits every cell once.
    size_t step = 7919;
    while (std::gcd(step, count) != 1) {
        ++step;
    }
    QPoint nearest;
    size_t cell = 0;
    for (size_t i = 0; i < count; ++i, cell = (cell + step) % count) {
        if (from.CellBegin(cell) == from.CellEnd(cell)) {
            continue;
        }
        const int64_t threshold =
            result.beyond ? result.squared : std::min(result.squared, allowed);
        const double room = std::sqrt(static_cast<double>(threshold)) - kCellReach;
        if (room > 0) {
            // Every pixel of the cell is within threshold of to when the middle is within room.
            const auto enough = static_cast<int64_t>(std::floor(room * room));
            if (to.Nearest(from.CellMiddle(cell), enough, nearest) <= enough) {
                continue;
            }
        }
        for (const QPoint *point = from.CellBegin(cell); point != from.CellEnd(cell); ++point) {
            const int64_t pixelEnough =
                result.beyond ? result.squared : std::min(result.squared, allowed);
            const int64_t d = to.Nearest(*point, pixelEnough, nearest);
            result.beyond = result.beyond || d > allowed;
            if (d > result.squared) {
                result.squared = d;
                result.at = *point;
                result.nearest = nearest;
            }
        }
    }
    return result;
}

// The pixels of indices that lie in a picture of size, and the box around them added to box.
std::vector<QPoint> Points(const std::vector<uint32_t> &indices, QSize size, QRect &box) {
    std::vector<QPoint> points;
    points.reserve(indices.size());
    const auto width = static_cast<uint32_t>(size.width());
    const uint64_t count = uint64_t(size.width()) * uint64_t(size.height());
    int left = std::numeric_limits<int>::max();
    int top = left;
    int right = -1;
    int bottom = -1;
    for (const uint32_t index : indices) {
        if (index >= count) {
            continue;
        }
        const QPoint point(static_cast<int>(index % width), static_cast<int>(index / width));
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
        points.push_back(point);
    }
    if (!points.empty()) {
        box |= QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return points;
}

// The pixels compared at once with the background before they are looked at one by one.
constexpr int kBlock = 64;
using BackgroundBlock = std::array<QRgb, kBlock>;

// Adds rowStart + x for the pixels line[begin..end) that are not the background. Runs over
// every picture of a check, most of it background: a block that is all background, pixel for
// pixel, is passed over by one memcmp (vector instructions), and only a block with a drawn
// pixel in it is looked at more closely.
void AddDrawnIndices(const QRgb *line, int begin, int end, const BackgroundBlock &background,
                     uint32_t rowStart, std::vector<uint32_t> &indices) {
    for (int x = begin; x < end; x += kBlock) {
        const int count = std::min(kBlock, end - x);
        const size_t bytes = static_cast<size_t>(count) * sizeof(QRgb);
        if (std::memcmp(line + x, background.data(), bytes) == 0) {
            continue;
        }
        // A curve leaves a pixel or two in a block: the block again by eighths, and only an
        // eighth with a drawn pixel pixel by pixel.
        for (int part = x; part < x + count; part += kBlock / 8) {
            const int partCount = std::min(kBlock / 8, x + count - part);
            if (std::memcmp(line + part, background.data(),
                            static_cast<size_t>(partCount) * sizeof(QRgb)) == 0) {
                continue;
            }
            for (int i = part; i < part + partCount; ++i) {
                if ((line[i] | 0xff000000u) != background[0]) {
                    indices.push_back(rowStart + static_cast<uint32_t>(i));
                }
            }
        }
    }
}

} // namespace

DrawnPixels::DrawnPixels(QSize size)
    : size_(size), flags_(static_cast<size_t>(size.width()) * static_cast<size_t>(size.height())) {}

std::vector<uint32_t> DrawnPixels::IndicesFromPicture(const QImage &picture, uint32_t background,
                                                      const std::vector<QRect> &leftOut,
                                                      const std::vector<QRect> &lookedAt) {
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    // Both kinds of area filed by bands of rows, so that a row looks only at those that reach it.
    constexpr int kBand = 32;
    const int bands = (pixels.height() + kBand - 1) / kBand;
    const auto fileByBands = [&pixels, bands](const std::vector<QRect> &areas) {
        std::vector<std::vector<QRect>> filed(static_cast<size_t>(bands));
        for (const QRect &area : areas) {
            const QRect inside = area.intersected(pixels.rect());
            if (inside.isEmpty()) {
                continue;
            }
            for (int band = inside.top() / kBand; band <= inside.bottom() / kBand; ++band) {
                filed[static_cast<size_t>(band)].push_back(inside);
            }
        }
        return filed;
    };
    const std::vector<std::vector<QRect>> skippedByBand = fileByBands(leftOut);
    const std::vector<std::vector<QRect>> keptByBand =
        lookedAt.empty() ? std::vector<std::vector<QRect>>{} : fileByBands(lookedAt);
    BackgroundBlock backgroundBlock;
    backgroundBlock.fill(background | 0xff000000u);
    std::vector<uint32_t> indices;
    // The runs [begin, end) of one row that are looked at, and that the areas leave out.
    std::vector<std::pair<int, int>> kept;
    std::vector<std::pair<int, int>> skipped;
    const auto runsOf = [](const std::vector<QRect> &areas, int y,
                           std::vector<std::pair<int, int>> &runs) {
        runs.clear();
        for (const QRect &area : areas) {
            if (area.top() <= y && y <= area.bottom()) {
                runs.emplace_back(area.left(), area.right() + 1);
            }
        }
        std::sort(runs.begin(), runs.end());
    };
    // The runs looked at stay the same over a band whose areas all span it, as tiles do.
    size_t keptBand = std::numeric_limits<size_t>::max();
    bool keptForBand = false;
    for (int y = 0; y < pixels.height(); ++y) {
        const size_t band = static_cast<size_t>(y / kBand);
        if (keptByBand.empty()) {
            kept.assign(1, {0, pixels.width()});
        } else {
            if (band != keptBand || !keptForBand) {
                runsOf(keptByBand[band], y, kept);
                const int bandTop = static_cast<int>(band) * kBand;
                const int bandBottom = std::min(pixels.height(), bandTop + kBand) - 1;
                keptBand = band;
                keptForBand =
                    std::all_of(keptByBand[band].begin(), keptByBand[band].end(),
                                [bandTop, bandBottom](const QRect &area) {
                                    return area.top() <= bandTop && area.bottom() >= bandBottom;
                                });
            }
            if (kept.empty()) {
                continue;
            }
        }
        if (skippedByBand[band].empty()) {
            skipped.clear();
        } else {
            runsOf(skippedByBand[band], y, skipped);
        }
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        const uint32_t rowStart = static_cast<uint32_t>(y) * static_cast<uint32_t>(pixels.width());
        // Past every pixel added so far: kept runs may overlap.
        int done = 0;
        for (const auto &[keptBegin, keptEnd] : kept) {
            int x = std::max(done, keptBegin);
            for (const auto &[begin, end] : skipped) {
                if (end <= x || begin >= keptEnd) {
                    continue;
                }
                if (begin > x) {
                    AddDrawnIndices(line, x, begin, backgroundBlock, rowStart, indices);
                }
                x = std::max(x, end);
            }
            if (x < keptEnd) {
                AddDrawnIndices(line, x, keptEnd, backgroundBlock, rowStart, indices);
            }
            done = std::max(done, keptEnd);
        }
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
    QRect box;
    const std::vector<QPoint> pointsA = Points(a, size, box);
    const std::vector<QPoint> pointsB = Points(b, size, box);
    if (pointsA.empty() || pointsB.empty()) {
        if (pointsA.empty() != pointsB.empty()) {
            result.pixels = kFar;
            result.firstToSecond = pointsA.empty() ? 0 : kFar;
            result.secondToFirst = pointsB.empty() ? 0 : kFar;
        }
        return result;
    }
    const auto allowed = static_cast<int64_t>(std::floor(std::max(0.0, tolerance) * tolerance));
    const PixelCells cellsA(pointsA, box);
    const PixelCells cellsB(pointsB, box);
    const Farthest fromA = FindFarthest(cellsA, cellsB, 0, 0);
    // From b only what can still matter: whether it exceeds the distance from a, and whether it
    // exceeds the tolerance.
    const Farthest fromB = FindFarthest(cellsB, cellsA, fromA.squared, allowed);
    result.firstToSecond = std::sqrt(static_cast<double>(fromA.squared));
    if (fromB.squared > fromA.squared) {
        result.secondToFirst = std::sqrt(static_cast<double>(fromB.squared));
    } else {
        result.secondToFirst =
            fromB.beyond ? result.firstToSecond : std::min(result.firstToSecond, tolerance);
    }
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
