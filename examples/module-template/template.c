/* SPDX-License-Identifier: MIT */
/*
 * A curve module to start from. It defines every routine the program calls,
 * and each draws something simple, so that the module shows on screen before
 * you replace a routine with your own algorithm. docs/module-guide.md explains
 * the services; <crv415/usercode.h> is the exact contract.
 *
 *   cmake -S . -B build -DCMAKE_PREFIX_PATH=<where CRV415 is installed>
 *   cmake --build build --target run
 *
 * While the program runs, edit this file and run `cmake --build build`: the
 * program reloads the module and keeps your points.
 *
 * The template is under the MIT licence, so the module you build from it is
 * yours to license as you like.
 */
#include <crv415/usercode.h>

/* Palette entries that are free for the module's own drawing. */
enum { BLUE = 1, RED = 2, GREEN = 7 };

/* The program holds at most 65 control points and at most 100 T values. */
enum { MAX_POINTS = 65, MAX_T_VALUES = 100 };

static const HostServiceTable *host;

static int32_t Round(double value) {
    return (int32_t)(value < 0 ? value - 0.5 : value + 0.5);
}

static int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

/* The point of the Bezier curve of the control points at t, by nested linear
 * interpolation (de Casteljau). */
static TPoint BezierPoint(const TPoint *points, int32_t count, double t) {
    double x[MAX_POINTS];
    double y[MAX_POINTS];
    int32_t i;
    int32_t level;
    TPoint result;
    for (i = 0; i < count; ++i) {
        x[i] = points[i].X;
        y[i] = points[i].Y;
    }
    for (level = count - 1; level > 0; --level) {
        for (i = 0; i < level; ++i) {
            x[i] += t * (x[i + 1] - x[i]);
            y[i] += t * (y[i + 1] - y[i]);
        }
    }
    result.X = Round(x[0]);
    result.Y = Round(y[0]);
    return result;
}

/* The Bezier curve sampled at T values + 1 evenly spaced parameters; returns
 * the number of samples, 0 with fewer than two control points. */
static int32_t SampleBezier(TPoint samples[MAX_T_VALUES + 1]) {
    const TPoint *points = host->GetPoints();
    const int32_t count = Clamp(host->GetPointCount(), 0, MAX_POINTS);
    const int32_t steps = Clamp(host->GetTCount(), 1, MAX_T_VALUES);
    int32_t step;
    if (count < 2) {
        return 0;
    }
    for (step = 0; step <= steps; ++step) {
        samples[step] = BezierPoint(points, count, (double)step / steps);
    }
    return steps + 1;
}

void UserInit(const HostServiceTable *services) {
    host = services;
    host->SetPaletteColor(0, 150, 0, GREEN);
    host->SetCaption("CRV415 - module template");
    host->DebugPrint("Template module loaded");
}

/* NLI-Form: the Bezier curve as a red polyline. */
void DrawNLI(void) {
    TPoint curve[MAX_T_VALUES + 1];
    host->DrawPolyline(curve, SampleBezier(curve), RED);
}

/* BB-Form: the same curve's samples as blue dots. */
void DrawBB(void) {
    TPoint curve[MAX_T_VALUES + 1];
    const int32_t count = SampleBezier(curve);
    int32_t i;
    for (i = 0; i < count; ++i) {
        host->DrawDot(curve[i].X, curve[i].Y, BLUE);
    }
}

/* Midpoint Subdivision: as many levels as "Approximation Levels", each one
 * joining the midpoints of the edges of the level before, in green. */
void DrawMidpoint(void) {
    const TPoint *points = host->GetPoints();
    int32_t count = Clamp(host->GetPointCount(), 0, MAX_POINTS);
    int32_t levels = host->GetKCount();
    TPoint polygon[MAX_POINTS];
    int32_t i;
    for (i = 0; i < count; ++i) {
        polygon[i] = points[i];
    }
    for (; levels > 0 && count > 2; --levels) {
        for (i = 0; i + 1 < count; ++i) {
            polygon[i].X = Round((polygon[i].X + (double)polygon[i + 1].X) / 2);
            polygon[i].Y = Round((polygon[i].Y + (double)polygon[i + 1].Y) / 2);
        }
        --count;
        host->DrawPolyline(polygon, count, GREEN);
    }
}

/* Polynomial: the box around the control points, in blue. */
void DrawPolynomial(void) {
    const TPoint *points = host->GetPoints();
    const int32_t count = host->GetPointCount();
    TPoint box[5];
    int32_t i;
    if (count < 1) {
        return;
    }
    box[0] = box[2] = points[0];
    for (i = 1; i < count; ++i) {
        box[0].X = points[i].X < box[0].X ? points[i].X : box[0].X;
        box[0].Y = points[i].Y < box[0].Y ? points[i].Y : box[0].Y;
        box[2].X = points[i].X > box[2].X ? points[i].X : box[2].X;
        box[2].Y = points[i].Y > box[2].Y ? points[i].Y : box[2].Y;
    }
    box[1].X = box[2].X;
    box[1].Y = box[0].Y;
    box[3].X = box[0].X;
    box[3].Y = box[2].Y;
    box[4] = box[0];
    host->DrawPolyline(box, 5, BLUE);
}

/* Cubic Spline: the control polygon closed by an edge from the last point back
 * to the first, in blue; while a point is dragged, a red dot marks it. */
void DrawSpline(void) {
    const TPoint *points = host->GetPoints();
    const int32_t count = host->GetPointCount();
    TPoint closing[2];
    if (count > 2) {
        closing[0] = points[count - 1];
        closing[1] = points[0];
        host->DrawPolyline(closing, 2, BLUE);
    }
    if (host->IsDragging()) {
        const int32_t dragged = host->GetDraggedIndex();
        if (dragged >= 0 && dragged < count) {
            host->DrawDot(points[dragged].X, points[dragged].Y, RED);
        }
    }
}

/* B-Spline: the knot sequence as a graph along the top of the drawing area,
 * one dot per knot, rising with its value; the knots of the curve's domain
 * (those between the first and the last "Degree" knots) are red, the others
 * blue. */
void DrawBSpline(void) {
    const int32_t *knots = host->GetKnots();
    const int32_t count = host->GetKnotCount();
    const int32_t degree = host->GetDegree();
    const double span = (double)knots[count - 1] - knots[0];
    int32_t i;
    for (i = 0; i < count; ++i) {
        const double height = span > 0 ? (knots[i] - (double)knots[0]) / span : 0;
        const int32_t inDomain = i >= degree && i < count - degree;
        host->DrawDot(220 + 12 * i, 130 - Round(100 * height), inDomain ? RED : BLUE);
    }
}
