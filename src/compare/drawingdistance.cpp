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

// One dimension of the squared Euclidean distance transform (Felzenszwalb and Huttenlocher):
// out[q] = min over p of (q - p)^2 + in[p], through the lower envelope of the parabolas.
void TransformLine(const std::vector<double> &in, std::vector<double> &out, std::vector<int> &hull,
                   std::vector<double> &bounds) {
    const int n = static_cast<int>(in.size());
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (in[static_cast<size_t>(q)] == kFar) {
            continue;
        }
        double s = -kFar;
        while (k >= 0) {
            const int p = hull[static_cast<size_t>(k)];
            s = ((in[static_cast<size_t>(q)] + double(q) * q) - (in[static_cast<size_t>(p)] + double(p) * p)) /
                (2.0 * (q - p));
            if (s > bounds[static_cast<size_t>(k)]) {
                break;
            }
            --k;
        }
        ++k;
        hull[static_cast<size_t>(k)] = q;
        bounds[static_cast<size_t>(k)] = k == 0 ? -kFar : s;
    }
    if (k < 0) {
        std::fill(out.begin(), out.end(), kFar);
        return;
    }
    int j = 0;
    for (int q = 0; q < n; ++q) {
        while (j < k && bounds[static_cast<size_t>(j) + 1] < q) {
            ++j;
        }
        const int p = hull[static_cast<size_t>(j)];
        out[static_cast<size_t>(q)] = double(q - p) * (q - p) + in[static_cast<size_t>(p)];
    }
}

// Squared distance from every pixel of box to the nearest drawn pixel of to, row-major over box.
std::vector<double> SquaredDistances(const DrawnPixels &to, const QRect &box) {
    const int w = box.width();
    const int h = box.height();
    std::vector<double> grid(static_cast<size_t>(w) * static_cast<size_t>(h));
    const int longest = std::max(w, h);
    std::vector<double> in(static_cast<size_t>(longest));
    std::vector<double> out(static_cast<size_t>(longest));
    std::vector<int> hull(static_cast<size_t>(longest));
    std::vector<double> bounds(static_cast<size_t>(longest) + 1);
    in.resize(static_cast<size_t>(h));
    out.resize(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            in[static_cast<size_t>(y)] = to.At(box.left() + x, box.top() + y) ? 0.0 : kFar;
        }
        TransformLine(in, out, hull, bounds);
        for (int y = 0; y < h; ++y) {
            grid[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                out[static_cast<size_t>(y)];
        }
    }
    in.resize(static_cast<size_t>(w));
    out.resize(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const auto row = grid.begin() + static_cast<std::ptrdiff_t>(y) * w;
        std::copy(row, row + w, in.begin());
        TransformLine(in, out, hull, bounds);
        std::copy(out.begin(), out.end(), row);
    }
    return grid;
}

QRect DrawnBox(const DrawnPixels &pixels) {
    int left = pixels.Size().width();
    int top = pixels.Size().height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < pixels.Size().height(); ++y) {
        for (int x = 0; x < pixels.Size().width(); ++x) {
            if (pixels.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The largest distance from a drawn pixel of from to the nearest one of to, over box.
void Farthest(const DrawnPixels &from, const DrawnPixels &to, const QRect &box, double &largest,
              DrawingDistance &result) {
    const std::vector<double> squared = SquaredDistances(to, box);
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            if (!from.At(box.left() + x, box.top() + y)) {
                continue;
            }
            const double d = squared[static_cast<size_t>(y) * static_cast<size_t>(box.width()) +
                                     static_cast<size_t>(x)];
            if (d > largest) {
                largest = d;
                result.x = box.left() + x;
                result.y = box.top() + y;
            }
        }
    }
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
    for (const uint8_t *flag = std::find(begin, end, uint8_t{1}); flag != end;
         flag = std::find(flag + 1, end, uint8_t{1})) {
        indices.push_back(static_cast<uint32_t>(flag - begin));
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

DrawingDistance MeasureDrawingDistance(const DrawnPixels &a, const DrawnPixels &b) {
    DrawingDistance result;
    if (a == b) {
        return result;
    }
    const QRect boxA = DrawnBox(a);
    const QRect boxB = DrawnBox(b);
    if (boxA.isNull() != boxB.isNull()) {
        result.pixels = kFar;
        return result;
    }
    const QRect box = boxA.united(boxB);
    double largest = 0;
    Farthest(a, b, box, largest, result);
    Farthest(b, a, box, largest, result);
    result.pixels = std::sqrt(largest);
    return result;
}

} // namespace crv415
