// Reference curve module: the six drawing routines of the module contract. Each routine reads
// the control points and its parameters through the host's service table, computes with the
// curvemath library and draws with DrawPolyline and DrawDot. Start your own module from here.
//
// Colours are palette entries that the host leaves free for modules:
//   2 (red by default)   the curve
//   1 (blue by default)  the intermediate polygons of a construction ("Display Shells")
//   3 (red by default)   the curve point a construction arrives at, drawn as a dot
// The module changes nothing else: not the palette, the caption, the radii or the polyline
// switch. Only DrawBSpline writes to the host, to label the shell slider with its domain.
//
// "T values" is the number of parameter values at which a curve is evaluated, spread evenly
// over its parameter interval with both ends included; at least 2, so that the lowest setting
// still shows the chord. Every curve needs two control points; with fewer nothing is drawn.
//
//   DrawNLI         Bezier curve by de Casteljau, t in [0, 1]. With Display Shells: de
//                   Casteljau's construction at the shell slider's t, levels 1 to n - 2 as
//                   polylines and the curve point as a dot (level 0 is the control polygon,
//                   which the host draws itself).
//   DrawBB          the same Bezier curve, evaluated in Bernstein form.
//   DrawMidpoint    the control polygon after "Approximation Levels" rounds of midpoint
//                   subdivision; each round doubles the pieces, so it closes in on the curve.
//   DrawPolynomial  the interpolating polynomial through point i at u = i, u in [0, n - 1].
//   DrawSpline      the natural cubic spline (second derivative 0 at both ends) through
//                   point i at u = i, u in [0, n - 1].
//   DrawBSpline     B-spline of the chosen degree over the host's knots, on its domain
//                   [knots[degree], knots[n]], which it shows under the shell slider. With
//                   "Endpoint Continuity" over clamped knots instead (degree + 1 equal knots at
//                   each end, 1 apart inside), so that it starts and ends at the end points.
//                   It needs more points than the degree; with fewer nothing is drawn. With
//                   Display Shells: de Boor's construction at the shell's parameter, levels
//                   1 to degree - 1 as polylines and the curve point as a dot.
#include "crv415/usercode.h"

#include "curvemath/bezier.h"
#include "curvemath/bspline.h"
#include "curvemath/construction.h"
#include "curvemath/cubicspline.h"
#include "curvemath/midpoint.h"
#include "curvemath/pixel.h"
#include "curvemath/polynomial.h"
#include "curvemath/vec2.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using curvemath::Vec2;

constexpr Crv415PaletteIndex kCurveColour = 2;
constexpr Crv415PaletteIndex kShellColour = 1;
constexpr Crv415PaletteIndex kPointColour = 3;

// Null until UserInit; every routine then does nothing.
const HostServiceTable *host = nullptr;

// Kept from one repaint to the next, so that redrawing stops allocating once they have grown.
struct Buffers {
    std::vector<Vec2> control;
    std::vector<Vec2> work;
    std::vector<Vec2> polygon;
    std::vector<TPoint> pixels;
    std::vector<int32_t> clampedKnots;
    curvemath::Construction construction;
    curvemath::InterpolatingPolynomial polynomial;
    curvemath::NaturalCubicSpline spline;
    curvemath::BSpline bspline;
};

Buffers buffers;

// The control points, or none before UserInit and when there are fewer than the two every
// curve needs.
std::span<const Vec2> ReadControlPoints() {
    buffers.control.clear();
    if (host == nullptr) {
        return {};
    }
    const int32_t count = host->GetPointCount();
    const TPoint *points = count > 0 ? host->GetPoints() : nullptr;
    if (points == nullptr) {
        return {};
    }
    for (int32_t i = 0; i < count; ++i) {
        buffers.control.push_back(
            {static_cast<double>(points[i].X), static_cast<double>(points[i].Y)});
    }
    if (buffers.control.size() < 2) {
        return {};
    }
    return buffers.control;
}

TPoint ToTPoint(Vec2 point) {
    return {curvemath::ToPixel(point.x), curvemath::ToPixel(point.y)};
}

void DrawPolygon(std::span<const Vec2> polygon, Crv415PaletteIndex colour) {
    buffers.pixels.clear();
    for (const Vec2 point : polygon) {
        buffers.pixels.push_back(ToTPoint(point));
    }
    host->DrawPolyline(buffers.pixels.data(), static_cast<int32_t>(buffers.pixels.size()), colour);
}

// Evaluates the curve at the T values spread evenly over [begin, end] and draws it.
template <class Curve>
void DrawSampled(double begin, double end, Curve curve) {
    const int32_t samples = std::max<int32_t>(host->GetTCount(), 2);
    buffers.pixels.clear();
    for (int32_t i = 0; i < samples; ++i) {
        const double s = static_cast<double>(i) / (samples - 1);
        buffers.pixels.push_back(ToTPoint(curve((1.0 - s) * begin + s * end)));
    }
    host->DrawPolyline(buffers.pixels.data(), samples, kCurveColour);
}

// The shell slider's position as a fraction of its maximum: the value the host shows under
// the slider for the range (0, 1). The host sets the maximum from the number of T values
// (T - 1 below 20, else T), and a maximum of 0 counts as 1.
double ShellFraction() {
    const double tCount = host->GetTCount();
    double maximum = tCount < 20 ? tCount - 1 : tCount;
    if (maximum <= 0) {
        maximum = 1;
    }
    return std::clamp(host->GetTShell() / maximum, 0.0, 1.0);
}

// The intermediate polygons between the control polygon and the curve point, then the point.
void DrawConstruction(const curvemath::Construction &construction) {
    const std::size_t levels = construction.LevelCount();
    if (levels == 0) {
        return;
    }
    for (std::size_t level = 1; level + 1 < levels; ++level) {
        DrawPolygon(construction.Level(level), kShellColour);
    }
    const TPoint point = ToTPoint(construction.Level(levels - 1).front());
    host->DrawDot(point.X, point.Y, kPointColour);
}

// The knots a B-spline of this degree over count points uses: the clamped ones with endpoint
// continuity, otherwise the host's, fetched anew on every call since the host may have
// replaced them since the last.
std::span<const int32_t> BSplineKnots(std::size_t count, int32_t degree) {
    if (host->GetEPContinuity()) {
        curvemath::ClampedKnots(count, degree, buffers.clampedKnots);
        return buffers.clampedKnots;
    }
    const int32_t knotCount = host->GetKnotCount();
    const int32_t *knots = host->GetKnots();
    if (knots == nullptr || knotCount <= 0) {
        return {};
    }
    return {knots, static_cast<std::size_t>(knotCount)};
}

} // namespace

void CRV415_CALL UserInit(const HostServiceTable *services) {
    host = services;
}

void CRV415_CALL DrawNLI(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    DrawSampled(0.0, 1.0, [control](double t) {
        return curvemath::DeCasteljauPoint(control, t, buffers.work).value_or(Vec2{});
    });
    if (host->GetDisplayShells()) {
        curvemath::DeCasteljauConstruction(control, ShellFraction(), buffers.construction);
        DrawConstruction(buffers.construction);
    }
}

void CRV415_CALL DrawBB(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    DrawSampled(0.0, 1.0, [control](double t) {
        return curvemath::BernsteinPoint(control, t).value_or(Vec2{});
    });
}

void CRV415_CALL DrawMidpoint(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    curvemath::MidpointSubdivision(control, host->GetKCount(), buffers.polygon, buffers.work);
    DrawPolygon(buffers.polygon, kCurveColour);
}

void CRV415_CALL DrawPolynomial(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    buffers.polynomial.Fit(control);
    DrawSampled(0.0, static_cast<double>(control.size() - 1),
                [](double u) { return buffers.polynomial.At(u); });
}

void CRV415_CALL DrawSpline(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    buffers.spline.Fit(control);
    DrawSampled(0.0, static_cast<double>(control.size() - 1),
                [](double u) { return buffers.spline.At(u); });
}

void CRV415_CALL DrawBSpline(void) {
    const auto control = ReadControlPoints();
    if (control.empty()) {
        return;
    }
    const int32_t degree = host->GetDegree();
    if (degree < 0 || control.size() <= static_cast<std::size_t>(degree)) {
        return;
    }
    const std::size_t count = control.size();
    const std::size_t d = static_cast<std::size_t>(degree);
    const auto knots = BSplineKnots(count, degree);
    if (knots.size() < count + d + 1) {
        return;
    }
    // Labelled on every call: choosing another algorithm and coming back resets the labels
    // without telling the module, and relabelling does not repaint.
    host->SetShellRange(knots[d], knots[count]);
    auto &spline = buffers.bspline;
    if (!spline.Assign(control, knots, degree)) {
        return;
    }
    const double begin = spline.DomainBegin();
    const double end = spline.DomainEnd();
    DrawSampled(begin, end, [&spline](double u) { return spline.At(u); });
    if (host->GetDisplayShells()) {
        const double t = ShellFraction();
        spline.DeBoorConstruction((1.0 - t) * begin + t * end, buffers.construction);
        DrawConstruction(buffers.construction);
    }
}
