/* SPDX-License-Identifier: MIT */
/*
 * The conventions the program's reference module draws by, so that a correct
 * curve written with them matches it in Compare with Reference and in
 * crv415 check --reference. docs/module-guide.md, "What each routine should
 * draw", defines each routine with them.
 */
#ifndef CURVEHELPERS_H
#define CURVEHELPERS_H

#include <math.h>
#include <stdint.h>

/* The number of points a sampled curve is drawn through: "T values", but at
 * least 2, so that the lowest setting still draws both ends. */
static inline int32_t SampleCount(int32_t tValues) {
    return tValues < 2 ? 2 : tValues;
}

/* The parameter of sample k of samples (k = 0 .. samples - 1) spread evenly
 * over [begin, end], both ends included: t_k = k / (samples - 1). Written as a
 * weighted sum so that k = 0 and k = samples - 1 give begin and end exactly. */
static inline double SampleParameter(int32_t k, int32_t samples, double begin, double end) {
    const double s = (double)k / (samples - 1);
    return (1.0 - s) * begin + s * end;
}

/* The shell's t in [0, 1]: the displayed-shell slider's position (GetTShell)
 * over its maximum, which is T values - 1 below 20 T values and T values from
 * 20 on; a maximum of 0 counts as 1. */
static inline double ShellParameter(int32_t position, int32_t tValues) {
    double maximum = tValues < 20 ? tValues - 1 : tValues;
    double t;
    if (maximum <= 0) {
        maximum = 1;
    }
    t = position / maximum;
    return t < 0 ? 0 : t > 1 ? 1 : t;
}

/* A computed coordinate as a pixel: rounded to the nearest integer, halves
 * away from zero, and saturated to the 32-bit range, so that a curve far off
 * the screen stays off it instead of wrapping around; NaN gives 0. */
static inline int32_t ToPixel(double value) {
    if (value != value) {
        return 0;
    }
    if (value <= (double)INT32_MIN) {
        return INT32_MIN;
    }
    if (value >= (double)INT32_MAX) {
        return INT32_MAX;
    }
    return (int32_t)round(value);
}

/* The knots "Endpoint Continuity" stands for, for count control points and a
 * degree: degree + 1 knots 0, then 1, 2, ..., count - degree - 1, then
 * degree + 1 knots count - degree. Writes count + degree + 1 knots (at most
 * 65 + 10 + 1) and returns how many; 0 when degree < 0 or count <= degree. */
static inline int32_t ClampedKnots(int32_t count, int32_t degree, int32_t *knots) {
    const int32_t total = count + degree + 1;
    int32_t i;
    if (degree < 0 || count <= degree) {
        return 0;
    }
    for (i = 0; i < total; ++i) {
        const int32_t inner = i - degree;
        knots[i] = inner < 0 ? 0 : inner > count - degree ? count - degree : inner;
    }
    return total;
}

#endif
