#pragma once

#include <crv415/usercode.h>

#include <QColor>

#include <array>
#include <span>

class QPainter;

namespace crv415::bench {

// The six routines of the reference module, in the order of the "&Algorithm" menu.
enum class Routine { Nli, Bb, Midpoint, Polynomial, Spline, BSpline };

inline constexpr std::array<Routine, 6> kRoutines{Routine::Nli,      Routine::Bb,
                                                  Routine::Midpoint, Routine::Polynomial,
                                                  Routine::Spline,   Routine::BSpline};

// The export name, which also names the benchmark.
const char *RoutineName(Routine routine);

// What the module would read through the services, read once from the window's controls.
struct CurveParameters {
    int tCount = 100;
    int kCount = 5;
    int degree = 3;
    bool displayShells = true;
    int tShell = 50;
    bool epContinuity = false;
};

// The colours the host and the module draw in: the default palette.
struct CurveColours {
    QColor polygon = Qt::black;
    QColor points = Qt::black;
    QColor curve = Qt::red;
    QColor shell = Qt::blue;
    QColor dot = Qt::red;
};

// What one repaint of the main window shows, drawn straight with QPainter: the control
// points, their polygon, and the curve of the routine computed with the module's own curve
// library, primitive for primitive as the reference module draws it through the services.
// The knots of the B-spline are the host's defaults, 0, 1, 2, ...
void DrawDirectly(QPainter &painter, Routine routine, std::span<const TPoint> points,
                  const CurveParameters &parameters, const CurveColours &colours);

} // namespace crv415::bench
