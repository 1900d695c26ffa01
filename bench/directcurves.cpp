/*
 * Paints the picture of one routine straight from the curvemath classes: the points, the control
 * polygon, then the curve and, where asked for, its shells. DrawDirectly fills the shared control
 * points and DrawCurve picks the evaluation for the routine. All drawing goes through one set of
 * buffers without a lock, so only one picture may be drawn at a time. Each polyline overwrites the
 * same pixel buffer and has to be painted before the next is computed.
 */
#include "directcurves.h"

#include "curvemath/bezier.h"
#include "curvemath/bspline.h"
#include "curvemath/construction.h"
#include "curvemath/cubicspline.h"
#include "curvemath/midpoint.h"
#include "curvemath/pixel.h"
#include "curvemath/polynomial.h"
#include "curvemath/vec2.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

namespace crv415::bench {

namespace {

using curvemath::Vec2;

constexpr int kPointRadius = 3;
constexpr int kDotRadius = 2;

// Kept from one repaint to the next, as the module keeps its own.
struct Buffers {
    // The points of the current call. DrawCurve and its lambdas hold a span over them, so this
    // must not be resized until the curve is drawn.
    std::vector<Vec2> control;
    std::vector<Vec2> work;
    std::vector<Vec2> polygon;
    std::vector<int32_t> knots;
    QPolygon pixels;
    curvemath::Construction construction;
    curvemath::InterpolatingPolynomial polynomial;
    curvemath::NaturalCubicSpline spline;
    curvemath::BSpline bspline;
};

Buffers buffers;

QPoint ToPixel(Vec2 point) {
    return {curvemath::ToPixel(point.x), curvemath::ToPixel(point.y)};
}

// A disc as the host draws one: the box's right and bottom edges left out.
void DrawDisc(QPainter &painter, int x, int y, int radius, const QColor &colour) {
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    // With radius 3 at x = 10 the rectangle starts at 7 and is 5 wide, ending at 12 rather than
    // 13: the one-pixel outline takes up the rest.
    painter.drawEllipse(QRectF(x - radius, y - radius, 2 * radius - 1, 2 * radius - 1));
}

void DrawPolygon(QPainter &painter, std::span<const Vec2> polygon, const QColor &colour) {
    if (polygon.size() < 2) {
        return;
    }
    buffers.pixels.resize(static_cast<qsizetype>(polygon.size()));
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        buffers.pixels[static_cast<qsizetype>(i)] = ToPixel(polygon[i]);
    }
    painter.setPen(QPen(colour, 1));
    painter.drawPolyline(buffers.pixels);
}

template <class Curve>
void DrawSampled(QPainter &painter, const CurveParameters &parameters, double begin, double end,
                 const QColor &colour, Curve curve) {
    // At least two samples, or the division by samples - 1 below would be by zero. A count of 0 or
    // 1 therefore gives a straight line between the curve's ends.
    const int samples = std::max(parameters.tCount, 2);
    buffers.pixels.resize(samples);
    for (int i = 0; i < samples; ++i) {
        // Five samples give s = 0, 0.25, 0.5, 0.75 and 1. At s = 1 the blend below is exactly end,
        // so rounding can't carry the last sample past the domain.
        const double s = static_cast<double>(i) / (samples - 1);
        buffers.pixels[i] = ToPixel(curve((1.0 - s) * begin + s * end));
    }
    painter.setPen(QPen(colour, 1));
    painter.drawPolyline(buffers.pixels);
}

// Turns the shell position into a fraction of the curve. Below 20 T values the largest position is
// tCount - 1, from 20 on it is tCount: position 9 of 10 gives 1, position 50 of 100 gives 0.5. A
// count of 1 or less would make the divisor zero or negative, so 1 is used.
double ShellFraction(const CurveParameters &parameters) {
    const double tCount = parameters.tCount;
    double maximum = tCount < 20 ? tCount - 1 : tCount;
    if (maximum <= 0) {
        maximum = 1;
    }
    return std::clamp(parameters.tShell / maximum, 0.0, 1.0);
}

void DrawConstruction(QPainter &painter, const curvemath::Construction &construction,
                      const CurveColours &colours) {
    const std::size_t levels = construction.LevelCount();
    if (levels == 0) {
        return;
    }
    // Of four levels, 1 and 2 are drawn as polygons, and the first point of level 3 becomes the
    // dot. Level 0 is left out.
    for (std::size_t level = 1; level + 1 < levels; ++level) {
        DrawPolygon(painter, construction.Level(level), colours.shell);
    }
    const QPoint point = ToPixel(construction.Level(levels - 1).front());
    DrawDisc(painter, point.x(), point.y(), kDotRadius, colours.dot);
}

void DrawBSpline(QPainter &painter, std::span<const Vec2> control,
                 const CurveParameters &parameters, const CurveColours &colours) {
    const int degree = parameters.degree;
    // A curve of degree d needs at least d + 1 points: three points at degree 3 draw no curve.
    if (degree < 0 || control.size() <= static_cast<std::size_t>(degree)) {
        return;
    }
    const std::size_t count = control.size();
    if (parameters.epContinuity) {
        curvemath::ClampedKnots(count, degree, buffers.knots);
    } else {
        // Uniform knots, one for each point plus degree + 1: five points at degree 3 get 0 to 8.
        buffers.knots.resize(count + static_cast<std::size_t>(degree) + 1);
        std::iota(buffers.knots.begin(), buffers.knots.end(), 0);
    }
    auto &spline = buffers.bspline;
    if (!spline.Assign(control, buffers.knots, degree)) {
        return;
    }
    const double begin = spline.DomainBegin();
    const double end = spline.DomainEnd();
    DrawSampled(painter, parameters, begin, end, colours.curve,
                [&spline](double u) { return spline.At(u); });
    if (parameters.displayShells) {
        const double t = ShellFraction(parameters);
        // The fraction is mapped onto the spline's own domain, which needn't run from 0 to 1 as it
        // does for the Nli routine.
        spline.DeBoorConstruction((1.0 - t) * begin + t * end, buffers.construction);
        DrawConstruction(painter, buffers.construction, colours);
    }
}

void DrawCurve(QPainter &painter, Routine routine, std::span<const Vec2> control,
               const CurveParameters &parameters, const CurveColours &colours) {
    if (control.size() < 2) {
        return;
    }
    // The upper end of the parameter for the two interpolating routines: five points are sampled
    // from 0 to 4.
    const double last = static_cast<double>(control.size() - 1);
    switch (routine) {
    case Routine::Nli:
        DrawSampled(painter, parameters, 0.0, 1.0, colours.curve, [control](double t) {
            return curvemath::DeCasteljauPoint(control, t, buffers.work).value_or(Vec2{});
        });
        if (parameters.displayShells) {
            curvemath::DeCasteljauConstruction(control, ShellFraction(parameters),
                                               buffers.construction);
            DrawConstruction(painter, buffers.construction, colours);
        }
        return;
    case Routine::Bb:
        DrawSampled(painter, parameters, 0.0, 1.0, colours.curve, [control](double t) {
            return curvemath::BernsteinPoint(control, t).value_or(Vec2{});
        });
        return;
    case Routine::Midpoint:
        // The subdivision yields the polygon to draw, so this case depends on kCount and not on
        // the number of T values.
        curvemath::MidpointSubdivision(control, parameters.kCount, buffers.polygon, buffers.work);
        DrawPolygon(painter, buffers.polygon, colours.curve);
        return;
    case Routine::Polynomial:
        // Fit comes before the sampling, as the lambda reads the shared polynomial and would
        // otherwise evaluate the one of an earlier call.
        buffers.polynomial.Fit(control);
        DrawSampled(painter, parameters, 0.0, last, colours.curve,
                    [](double u) { return buffers.polynomial.At(u); });
        return;
    case Routine::Spline:
        buffers.spline.Fit(control);
        DrawSampled(painter, parameters, 0.0, last, colours.curve,
                    [](double u) { return buffers.spline.At(u); });
        return;
    case Routine::BSpline:
        DrawBSpline(painter, control, parameters, colours);
        return;
    }
}

} // namespace

// The names are the module's export names, which also end the benchmark names. The empty string is
// reached only by a value outside the enum.
const char *RoutineName(Routine routine) {
    switch (routine) {
    case Routine::Nli:
        return CRV415_EXPORT_DRAW_NLI;
    case Routine::Bb:
        return CRV415_EXPORT_DRAW_BB;
    case Routine::Midpoint:
        return CRV415_EXPORT_DRAW_MIDPOINT;
    case Routine::Polynomial:
        return CRV415_EXPORT_DRAW_POLYNOMIAL;
    case Routine::Spline:
        return CRV415_EXPORT_DRAW_SPLINE;
    case Routine::BSpline:
        return CRV415_EXPORT_DRAW_BSPLINE;
    }
    return "";
}

void DrawDirectly(QPainter &painter, Routine routine, std::span<const TPoint> points,
                  const CurveParameters &parameters, const CurveColours &colours) {
    // Without antialiasing no edge pixels are blended, which suits a picture that is compared
    // exactly with the window's.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TPoint &p : points) {
        DrawDisc(painter, p.X, p.Y, kPointRadius, colours.points);
    }
    // Clearing keeps the capacity, so repainting the same number of points doesn't allocate this
    // buffer again.
    buffers.control.clear();
    buffers.pixels.resize(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        buffers.control.push_back(
            {static_cast<double>(points[i].X), static_cast<double>(points[i].Y)});
        buffers.pixels[static_cast<qsizetype>(i)] = QPoint(points[i].X, points[i].Y);
    }
    if (points.size() >= 2) {
        painter.setPen(QPen(colours.polygon, 1));
        painter.drawPolyline(buffers.pixels);
    }
    // Drawn last, so the curve and its shells lie over the discs and the control polygon.
    DrawCurve(painter, routine, buffers.control, parameters, colours);
}

} // namespace crv415::bench
