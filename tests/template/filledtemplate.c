/* The module template with its routines written as docs/module-guide.md defines them, on the
 * template's helpers: a student's correct module, which must match the reference. Written
 * plainly from the definitions; the polynomial is summed in quadruple precision, since equally
 * spaced nodes lose more than double precision keeps at 65 points. */
#include <crv415/usercode.h>

#include "curvehelpers.h"

#include <stdlib.h>
#include <string.h>

enum { CURVE = 2, SHELL = 1, POINT = 3 };
/* ReadPoints cuts the point count to MAX_POINTS, which lets the arrays of that size below be
   filled without further checks. */
enum { MAX_POINTS = 65, MAX_T_VALUES = 100, MAX_DEGREE = 10 };

__extension__ typedef __float128 Wide;

typedef struct {
    double x;
    double y;
} Vec;

static const HostServiceTable *host;
/* Filled anew by ReadPoints at the start of each drawing routine; entries from the returned count
   on may be left over from an earlier call. */
static Vec control[MAX_POINTS];

/* This form gives exactly a at t = 0 and exactly b at t = 1, so finite end points are met without
   rounding. */
static Vec Lerp(Vec a, Vec b, double t) {
    Vec r;
    r.x = (1.0 - t) * a.x + t * b.x;
    r.y = (1.0 - t) * a.y + t * b.y;
    return r;
}

static TPoint Pixel(Vec v) {
    TPoint p;
    p.X = ToPixel(v.x);
    p.Y = ToPixel(v.y);
    return p;
}

/* The control points as doubles; their count, 0 with fewer than two. */
static int32_t ReadPoints(void) {
    const TPoint *points = host->GetPoints();
    int32_t n = host->GetPointCount();
    int32_t i;
    if (n < 2 || points == NULL) {
        return 0;
    }
    n = n > MAX_POINTS ? MAX_POINTS : n;
    for (i = 0; i < n; ++i) {
        control[i].x = points[i].X;
        control[i].y = points[i].Y;
    }
    return n;
}

static void DrawVecs(const Vec *v, int32_t count, Crv415PaletteIndex colour) {
    TPoint pixels[MAX_POINTS];
    int32_t i;
    for (i = 0; i < count; ++i) {
        pixels[i] = Pixel(v[i]);
    }
    host->DrawPolyline(pixels, count, colour);
}

/* The shape shared by the curve evaluators, so that DrawSampled can plot each of them. What else
   they need, such as moments, knots and degree, lives in file-level variables that must be set
   first. */
typedef Vec (*CurveAt)(double u, int32_t n);

static void DrawSampled(CurveAt at, int32_t n, double begin, double end) {
    TPoint pixels[MAX_T_VALUES];
    const int32_t samples = SampleCount(host->GetTCount());
    int32_t k;
    for (k = 0; k < samples && k < MAX_T_VALUES; ++k) {
        pixels[k] = Pixel(at(SampleParameter(k, samples, begin, end), n));
    }
    /* After the loop k is the number of pixels filled, at most MAX_T_VALUES. */
    host->DrawPolyline(pixels, k, CURVE);
}

static Vec DeCasteljau(double t, int32_t n) {
    Vec row[MAX_POINTS];
    int32_t level;
    int32_t i;
    memcpy(row, control, sizeof(Vec) * (size_t)n);
    for (level = n - 1; level > 0; --level) {
        for (i = 0; i < level; ++i) {
            /* Working in place is sound because row[i + 1] still holds the previous level's point
               when row[i] is replaced. */
            row[i] = Lerp(row[i], row[i + 1], t);
        }
    }
    return row[0];
}

static Vec Bernstein(double t, int32_t n) {
    Vec sum = {0, 0};
    double binomial = 1;
    int32_t i;
    int32_t j;
    for (i = 0; i < n; ++i) {
        double weight = binomial;
        /* Powers by repeated multiplication: an empty loop leaves the factor at 1, so t = 0 and t
           = 1 give the end points without a special case. */
        for (j = 0; j < i; ++j) {
            weight *= t;
        }
        for (j = 0; j < n - 1 - i; ++j) {
            weight *= 1 - t;
        }
        sum.x += weight * control[i].x;
        sum.y += weight * control[i].y;
        /* Steps from C(n - 1, i) to C(n - 1, i + 1), multiplying before dividing: for n = 4 the
           values are 1, 3 / 1 = 3, 6 / 2 = 3 and 3 / 3 = 1. */
        binomial = binomial * (n - 1 - i) / (i + 1);
    }
    return sum;
}

/* Interpolates the control points at parameters 0, 1 .. n - 1 as a quotient of two weighted sums.
   A factor common to all the weights cancels in it, so plain binomials serve as weights. */
static Vec Polynomial(double u, int32_t n) {
    Wide x = 0;
    Wide y = 0;
    Wide sum = 0;
    Wide weight = 1;
    Vec r;
    int32_t j;
    for (j = 0; j < n; ++j) {
        /* The barycentric weights of nodes 0 .. n - 1: (-1)^j C(n - 1, j). */
        const Wide difference = (Wide)u - j;
        Wide term;
        /* At a node the term would divide by zero; the curve passes through that control point, so
           it is the answer. */
        if (difference == 0) {
            return control[j];
        }
        term = (j % 2 == 0 ? weight : -weight) / difference;
        x += term * control[j].x;
        y += term * control[j].y;
        sum += term;
        weight = weight * (n - 1 - j) / (j + 1);
    }
    r.x = (double)(x / sum);
    r.y = (double)(y / sum);
    return r;
}

/* Second derivatives of the spline at its control points, written by FitSpline and read by Spline. */
static Vec moments[MAX_POINTS];

/* Solves M[i - 1] + 4 M[i] + M[i + 1] = 6 (second difference at i) by elimination forwards and
   substitution backwards. For heights 0, 1, 0 the one inner moment is 6 * (0 - 2 + 0) / 4 = -3. */
static void FitSpline(int32_t n) {
    double reduced[MAX_POINTS];
    int32_t i;
    /* The first and last moments stay zero, which makes it a natural spline. With two points
       neither loop runs and the curve is a straight line. */
    memset(moments, 0, sizeof moments);
    reduced[0] = 0;
    for (i = 1; i + 1 < n; ++i) {
        /* The pivots run 4, 3.75, 3.73.. and stay above 3.7, so the division cannot meet zero. */
        const double pivot = 4.0 - reduced[i - 1];
        reduced[i] = 1.0 / pivot;
        moments[i].x =
            (6 * (control[i - 1].x - 2 * control[i].x + control[i + 1].x) - moments[i - 1].x) /
            pivot;
        moments[i].y =
            (6 * (control[i - 1].y - 2 * control[i].y + control[i + 1].y) - moments[i - 1].y) /
            pivot;
    }
    /* Must run downwards: each moment needs the finished one after it, beginning from the zero at
       n - 1. */
    for (i = n - 2; i > 0; --i) {
        moments[i].x -= reduced[i] * moments[i + 1].x;
        moments[i].y -= reduced[i] * moments[i + 1].y;
    }
}

static Vec Spline(double u, int32_t n) {
    int32_t i;
    double s;
    double r;
    Vec v;
    /* The end belongs to no segment of its own: i would be n - 1 and control[i + 1] would lie past
       the points. */
    if (u >= n - 1) {
        return control[n - 1];
    }
    i = (int32_t)u;
    s = u - i;
    r = 1 - s;
    /* The chord plus a cubic correction that vanishes at both ends of the segment. For heights 0,
       1, 0 at u = 0.5 it gives 0.5 + (-0.375 / 6) * -3 = 0.6875. */
    v.x = r * control[i].x + s * control[i + 1].x + (r * r * r - r) / 6 * moments[i].x +
          (s * s * s - s) / 6 * moments[i + 1].x;
    v.y = r * control[i].y + s * control[i + 1].y + (r * r * r - r) / 6 * moments[i].y +
          (s * s * s - s) / 6 * moments[i + 1].y;
    return v;
}

static double knots[MAX_POINTS + MAX_DEGREE + 1];
/* Kept beside the knots because CurveAt has no parameter for it; DrawBSpline sets both before
   sampling. */
static int32_t degree;

/* The span [knots[k], knots[k + 1]) of u, degree <= k < n, stepping back at the end of the
 * domain to the last span of non-zero length. */
static int32_t Span(double u, int32_t n) {
    int32_t k = degree;
    while (k + 1 < n && knots[k + 1] <= u) {
        ++k;
    }
    /* Ends at or above degree only if u >= knots[degree] and knots[degree] < knots[n], which
       DrawBSpline checks. With degree 2, n = 4, knots 0 0 0 1 1 1 1 and u = 1, k goes from 3 back
       to 2. */
    while (knots[k] == knots[k + 1]) {
        --k;
    }
    return k;
}

/* De Boor's construction at u: the degree + 1 points acting on its span, and each level in
 * turn; levels[l] holds level l. */
static void DeBoor(double u, int32_t n, Vec levels[MAX_DEGREE + 1][MAX_DEGREE + 1]) {
    const int32_t k = Span(u, n);
    int32_t level;
    int32_t i;
    for (i = 0; i <= degree; ++i) {
        levels[0][i] = control[k - degree + i];
    }
    for (level = 1; level <= degree; ++level) {
        for (i = 0; i + level <= degree; ++i) {
            const int32_t j = k - degree + level + i;
            /* The denominator runs from a knot at or before k to one at or after k + 1, so with
               ascending knots it covers the non-empty span and is not zero. */
            const double alpha = (u - knots[j]) / (knots[j + degree + 1 - level] - knots[j]);
            levels[level][i] = Lerp(levels[level - 1][i], levels[level - 1][i + 1], alpha);
        }
    }
}

static Vec BSpline(double u, int32_t n) {
    Vec levels[MAX_DEGREE + 1][MAX_DEGREE + 1];
    DeBoor(u, n, levels);
    return levels[degree][0];
}

/* Must run before the drawing routines, which all reach the host through this pointer. */
void UserInit(const HostServiceTable *services) {
    host = services;
}

void DrawNLI(void) {
    const int32_t n = ReadPoints();
    Vec row[MAX_POINTS];
    int32_t level;
    int32_t i;
    if (n == 0) {
        return;
    }
    DrawSampled(DeCasteljau, n, 0, 1);
    if (host->GetDisplayShells()) {
        const double t = ShellParameter(host->GetTShell(), host->GetTCount());
        memcpy(row, control, sizeof(Vec) * (size_t)n);
        for (level = 1; level < n; ++level) {
            for (i = 0; i + level < n; ++i) {
                row[i] = Lerp(row[i], row[i + 1], t);
            }
            /* The last level is a single point, drawn as the dot below: four control points give
               polylines of 3 and 2 points, then the dot. */
            if (level < n - 1) {
                DrawVecs(row, n - level, SHELL);
            }
        }
        host->DrawDot(Pixel(row[0]).X, Pixel(row[0]).Y, POINT);
    }
}

void DrawBB(void) {
    const int32_t n = ReadPoints();
    if (n > 0) {
        DrawSampled(Bernstein, n, 0, 1);
    }
}

void DrawMidpoint(void) {
    const int32_t n = ReadPoints();
    const int32_t asked = host->GetKCount();
    /* The bound keeps the shift and the allocations small: at most 4096 * 64 + 1 = 262145 points. */
    const int32_t levels = asked < 0 ? 0 : asked > 12 ? 12 : asked;
    size_t pieces = 1;
    Vec *polygon;
    Vec *next;
    TPoint *pixels;
    size_t size;
    size_t i;
    int32_t round;
    if (n == 0) {
        return;
    }
    /* Each round doubles the pieces, and neighbours share an end point: n = 4 with 2 rounds needs
       4 * 3 + 1 = 13 points. */
    size = ((size_t)1 << levels) * (size_t)(n - 1) + 1;
    polygon = malloc(sizeof(Vec) * size);
    next = malloc(sizeof(Vec) * size);
    pixels = malloc(sizeof(TPoint) * size);
    memcpy(polygon, control, sizeof(Vec) * (size_t)n);
    for (round = 0; round < levels; ++round) {
        size_t piece;
        for (piece = 0; piece < pieces; ++piece) {
            Vec row[MAX_POINTS];
            Vec *left = next + 2 * piece * (size_t)(n - 1);
            Vec *right = left + (n - 1);
            int32_t level;
            int32_t j;
            memcpy(row, polygon + piece * (size_t)(n - 1), sizeof(Vec) * (size_t)n);
            left[0] = row[0];
            right[n - 1] = row[n - 1];
            for (level = 1; level < n; ++level) {
                for (j = 0; j + level < n; ++j) {
                    row[j] = Lerp(row[j], row[j + 1], 0.5);
                }
                /* The first point of each level bounds the left half and the last one the right
                   half. At the last level both write the shared middle slot with the same point. */
                left[level] = row[0];
                right[n - 1 - level] = row[n - 1 - level];
            }
        }
        pieces *= 2;
        {
            /* The newest polygon is always in polygon, so with no rounds at all the control
               polygon itself is drawn. */
            Vec *swap = polygon;
            polygon = next;
            next = swap;
        }
    }
    for (i = 0; i < size; ++i) {
        pixels[i] = Pixel(polygon[i]);
    }
    host->DrawPolyline(pixels, (int32_t)size, CURVE);
    free(pixels);
    free(next);
    free(polygon);
}

void DrawPolynomial(void) {
    const int32_t n = ReadPoints();
    if (n > 0) {
        DrawSampled(Polynomial, n, 0, n - 1);
    }
}

void DrawSpline(void) {
    const int32_t n = ReadPoints();
    if (n > 0) {
        /* Has to come before the sampling, since Spline reads the moments of these very points. */
        FitSpline(n);
        DrawSampled(Spline, n, 0, n - 1);
    }
}

void DrawBSpline(void) {
    const int32_t n = ReadPoints();
    int32_t clamped[MAX_POINTS + MAX_DEGREE + 1];
    const int32_t *used = host->GetKnots();
    int32_t count = host->GetKnotCount();
    int32_t i;
    degree = host->GetDegree();
    if (n == 0 || degree < 1 || degree > MAX_DEGREE || n <= degree) {
        return;
    }
    if (host->GetEPContinuity()) {
        count = ClampedKnots(n, degree, clamped);
        used = clamped;
    }
    /* Holds for the host's knots and the clamped ones alike, and keeps the copy below within the
       list; surplus knots are ignored. */
    if (count < n + degree + 1) {
        return;
    }
    host->SetShellRange(used[degree], used[n]);
    for (i = 0; i < n + degree + 1; ++i) {
        knots[i] = used[i];
    }
    /* An empty domain has no curve, and Span could step back past its first knot. */
    if (!(knots[degree] < knots[n])) {
        return;
    }
    DrawSampled(BSpline, n, knots[degree], knots[n]);
    if (host->GetDisplayShells()) {
        Vec levels[MAX_DEGREE + 1][MAX_DEGREE + 1];
        const double t = ShellParameter(host->GetTShell(), host->GetTCount());
        int32_t level;
        DeBoor((1 - t) * knots[degree] + t * knots[n], n, levels);
        /* Level 0 is the control points themselves and is left out; degree 1 therefore shows only
           the dot. */
        for (level = 1; level < degree; ++level) {
            DrawVecs(levels[level], degree + 1 - level, SHELL);
        }
        host->DrawDot(Pixel(levels[degree][0]).X, Pixel(levels[degree][0]).Y, POINT);
    }
}
