/*
 * Shared helpers for the curve tests: they register point and vector types with Qt's metatype
 * system so that test tables can carry them, build seeded polygons, and measure and describe the
 * gap between two points.
 */
#pragma once

#include "curvemath/vec2.h"

#include <QByteArray>
#include <QMetaType>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

Q_DECLARE_METATYPE(curvemath::Vec2)
Q_DECLARE_METATYPE(std::vector<curvemath::Vec2>)
Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace curvetest {

using curvemath::Vec2;

inline double Distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline bool IsFinite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Points of the size a user can place in the window's client area, the same for every run.
inline std::vector<Vec2> RandomPolygon(int count, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> coordinate(200.0, 1000.0);
    std::vector<Vec2> polygon;
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(engine);
        polygon.push_back({x, coordinate(engine)});
    }
    return polygon;
}

// Seventeen significant digits tell any two doubles apart, so points that differ only in the last
// bit still print differently.
inline QByteArray Describe(Vec2 p) {
    return "(" + QByteArray::number(p.x, 'g', 17) + ", " + QByteArray::number(p.y, 'g', 17) + ")";
}

inline QByteArray Mismatch(Vec2 actual, Vec2 expected) {
    return Describe(actual) + " instead of " + Describe(expected);
}

} // namespace curvetest
