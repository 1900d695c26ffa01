/* SPDX-License-Identifier: MIT */
/*
 * A curve module to start from. It defines every routine the program calls,
 * and each draws something simple (none of them the curve it is named after),
 * so that the module shows on screen before you replace a routine with your
 * own algorithm. docs/module-guide.md says what each routine should draw and
 * explains the services; <crv415/usercode.h> is the exact contract. The
 * helpers in curvehelpers.h sample, place the shell and round as the
 * program's reference module does.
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

#include "curvehelpers.h"

/* Palette entries that are free for the module's own drawing. */
enum { BLUE = 1, RED = 2, GREEN = 7 };

/* The program holds at most 65 control points, 100 T values and degree 10. */
enum { MAX_POINTS = 65, MAX_T_VALUES = 100, MAX_DEGREE = 10 };

static const HostServiceTable *host;

static int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

/* The chord from the first control point to the last, sampled at the T values
 * as the curves are; returns the number of samples, 0 with fewer than two
 * control points. Replace it with your curve: the helpers keep the samples
 * where the reference has them. */
static int32_t SampleChord(TPoint samples[MAX_T_VALUES]) {
    const TPoint *points = host->GetPoints();
    const int32_t count = Clamp(host->GetPointCount(), 0, MAX_POINTS);
    const int32_t sampleCount = SampleCount(Clamp(host->GetTCount(), 1, MAX_T_VALUES));
    int32_t k;
    if (count < 2) {
        return 0;
    }
    for (k = 0; k < sampleCount; ++k) {
        const double t = SampleParameter(k, sampleCount, 0.0, 1.0);
        samples[k].X = ToPixel((1 - t) * points[0].X + t * points[count - 1].X);
        samples[k].Y = ToPixel((1 - t) * points[0].Y + t * points[count - 1].Y);
    }
    return sampleCount;
}

void UserInit(const HostServiceTable *services) {
    host = services;
    host->SetPaletteColor(0, 150, 0, GREEN);
    host->SetCaption("CRV415 - module template");
    host->DebugPrint("Template module loaded");
}

/* NLI-Form: the chord as a red polyline; with Display Shells, a red dot on it
 * at the shell's t. */
void DrawNLI(void) {
    TPoint curve[MAX_T_VALUES];
    const int32_t count = SampleChord(curve);
    host->DrawPolyline(curve, count, RED);
    if (count > 0 && host->GetDisplayShells()) {
        const TPoint *points = host->GetPoints();
        const TPoint last = points[Clamp(host->GetPointCount(), 1, MAX_POINTS) - 1];
        const double t = ShellParameter(host->GetTShell(), host->GetTCount());
        host->DrawDot(ToPixel((1 - t) * points[0].X + t * last.X),
                      ToPixel((1 - t) * points[0].Y + t * last.Y), RED);
    }
}

/* BB-Form: the chord's samples as blue dots. */
void DrawBB(void) {
    TPoint curve[MAX_T_VALUES];
    const int32_t count = SampleChord(curve);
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
            polygon[i].X = ToPixel((polygon[i].X + (double)polygon[i + 1].X) / 2);
            polygon[i].Y = ToPixel((polygon[i].Y + (double)polygon[i + 1].Y) / 2);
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

/* B-Spline: the knots in use as a graph along the top of the drawing area,
 * one dot per knot, rising with its value: the host's, or with Endpoint
 * Continuity the clamped ones. The knots of the curve's domain (those between
 * the first and the last "Degree" knots) are red, the others blue. */
void DrawBSpline(void) {
    int32_t clamped[MAX_POINTS + MAX_DEGREE + 1];
    const int32_t degree = host->GetDegree();
    const int32_t *knots = host->GetKnots();
    int32_t count = host->GetKnotCount();
    double span;
    int32_t i;
    if (host->GetEPContinuity()) {
        count = ClampedKnots(Clamp(host->GetPointCount(), 0, MAX_POINTS),
                             Clamp(degree, 0, MAX_DEGREE), clamped);
        knots = clamped;
    }
    if (count < 1) {
        return;
    }
    span = (double)knots[count - 1] - knots[0];
    for (i = 0; i < count; ++i) {
        const double height = span > 0 ? (knots[i] - (double)knots[0]) / span : 0;
        const int32_t inDomain = i >= degree && i < count - degree;
        host->DrawDot(220 + 12 * i, 130 - ToPixel(100 * height), inDomain ? RED : BLUE);
    }
}
