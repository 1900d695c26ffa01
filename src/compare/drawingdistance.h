#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QImage;

namespace crv415 {

// Which pixels of a picture a module drew: a grid of flags the size of the drawing area.
class DrawnPixels {
public:
    DrawnPixels() = default;
    explicit DrawnPixels(QSize size);

    // The indices y * width + x of the pixels of picture whose colour is not background, in
    // order, leaving out those in any of the areas leftOut; where lookedAt names areas, only
    // the pixels inside them are looked at, the rest counts as background. Areas may overlap
    // and reach outside the picture. The colour itself is forgotten.
    static std::vector<uint32_t> IndicesFromPicture(const QImage &picture, uint32_t background,
                                                    const std::vector<QRect> &leftOut = {},
                                                    const std::vector<QRect> &lookedAt = {});

    QSize Size() const { return size_; }
    bool At(int x, int y) const { return flags_[Index(x, y)] != 0; }
    void Set(int x, int y) { flags_[Index(x, y)] = 1; }
    bool Empty() const;
    // The indices y * width + x of the drawn pixels, in order, and back.
    std::vector<uint32_t> Indices() const;
    static DrawnPixels FromIndices(QSize size, const std::vector<uint32_t> &indices);

    bool operator==(const DrawnPixels &other) const = default;

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(size_.width()) + static_cast<size_t>(x);
    }

    QSize size_;
    std::vector<uint8_t> flags_;
};

// The largest distance in pixels at which two drawings still match unless a command says
// otherwise: a coordinate rounded the other way moves a pixel by one.
inline constexpr double kMatchTolerance = 1;

struct DrawingDistance {
    // The symmetric Hausdorff distance in pixels: every drawn pixel of one drawing measured to
    // the nearest drawn pixel of the other, both ways, the largest of those distances. 0 when
    // both draw the same pixels or neither draws any; infinite when only one of them draws.
    double pixels = 0;
    // The pixel where the largest distance is found, on the drawing it belongs to (the first
    // one when onFirst), and the nearest drawn pixel of the other drawing to it; all -1 when
    // the distance is 0 or infinite.
    int x = -1;
    int y = -1;
    int nearestX = -1;
    int nearestY = -1;
    bool onFirst = true;
    // The two directed distances: the largest from a pixel of the first drawing to the nearest
    // of the second, and back; infinite from a drawing that draws to one that does not.
    // firstToSecond is exact. secondToFirst is exact where it exceeds firstToSecond; otherwise
    // it is firstToSecond where it exceeds the tolerance given, and at most the tolerance where
    // it does not, so that it says on which side of the tolerance it lies.
    double firstToSecond = 0;
    double secondToFirst = 0;
};

// a and b must have the same size. Exact Euclidean distances. Each drawing's pixels are filed by
// small cells, and each pixel of one looks for the nearest of the other ring by ring around its
// cell, stopping as soon as it cannot raise the largest distance found so far: so the cost
// grows with the drawn pixels (and, where the drawings lie far apart, with that distance), not
// with the drawing area, which is what a repaint can afford.
DrawingDistance MeasureDrawingDistance(const DrawnPixels &a, const DrawnPixels &b,
                                       double tolerance = kMatchTolerance);
// The same for drawings of size given as the indices y * width + x of their drawn pixels, as
// DrawnPixels::Indices gives them; an index beyond the picture is ignored.
DrawingDistance MeasureDrawingDistance(QSize size, const std::vector<uint32_t> &a,
                                       const std::vector<uint32_t> &b,
                                       double tolerance = kMatchTolerance);

} // namespace crv415
