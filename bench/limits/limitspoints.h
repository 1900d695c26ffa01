/* The valid polyline of the limits benchmark: point i of a closed curve across the drawing
 * area, about one pixel from point i - 1, so that 10 000 000 points go round it many times as
 * a finely sampled curve does. Shared by the module that draws it through the host and the
 * benchmark that draws it with QPainter. */
#ifndef CRV415_BENCH_LIMITSPOINTS_H
#define CRV415_BENCH_LIMITSPOINTS_H

#include <crv415/usercode.h>

#include <math.h>

#define LIMITS_VALID_POINTS 10000000

static inline TPoint LimitsPoint(int32_t i) {
    const double t = i / 350.0;
    TPoint point;
    point.X = (int32_t)lround(450 + 300 * cos(t));
    point.Y = (int32_t)lround(300 + 250 * sin(2.3 * t));
    return point;
}

#endif
