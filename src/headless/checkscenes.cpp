/*
 * Builds the fixed list of scenes a check runs by pairing each of 11 point sets with each of 5
 * parameter sets, 55 in all. The inputs include edge cases: fewer points than the degree,
 * coinciding points, and coordinates and knots near the 32-bit limits. Points vary in the outer
 * loop and parameters in the inner one, so inserting an entry shifts the scenes after it. Nothing
 * comes from outside, so each call gives the same list in the same order.
 */
#include "headless/checkscenes.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace crv415 {

namespace {

struct PointSet {
    const char *name;
    std::vector<TPoint> points;
};

struct Parameters {
    // Stands for the knots in the scene's name, where the knots themselves could run to 80
    // numbers.
    const char *knotsName;
    QString knots;
    int32_t tValues;
    int32_t degree;
    int32_t levels;
    bool shells;
    bool continuity;
};

std::vector<TPoint> Circle(int count, int32_t radius) {
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
        // The angle stops one step short of a full turn, so the first point is not repeated: 65
        // points with radius 200 start at 700,300 and the last lies one step before it.
        const double angle = 2 * std::numbers::pi * i / count;
        points.push_back({500 + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                          300 + static_cast<int32_t>(std::lround(radius * std::sin(angle)))});
    }
    return points;
}

std::vector<TPoint> Line(int count) {
    std::vector<TPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        // Whole-number steps keep the points exactly collinear, with no rounding: 65 of them end
        // at 840,420.
        points.push_back({200 + 10 * i, 100 + 5 * i});
    }
    return points;
}

std::vector<PointSet> PointSets() {
    // This is 647 below the largest int32_t. The coordinates fit, but the span from -kFar to kFar
    // is 4294966000, which a 32-bit difference cannot hold.
    constexpr int32_t kFar = 2147483000;
    return {
        {"no points", {}},
        {"1 point", {{500, 300}}},
        {"2 points", {{300, 300}, {700, 300}}},
        {"3 collinear points", {{300, 300}, {450, 300}, {600, 300}}},
        {"3 coincident points", {{450, 250}, {450, 250}, {450, 250}}},
        {"4 points", {{300, 450}, {350, 150}, {650, 150}, {700, 450}}},
        {"7 points", {{250, 400}, {320, 150}, {400, 420}, {480, 160}, {560, 430}, {640, 170},
                      {720, 400}}},
        {"7 points at negative coordinates", {{-700, -40}, {-600, -300}, {-500, -20}, {-400, -350},
                                              {-300, -10}, {-200, -280}, {-100, -60}}},
        {"7 far-off points", {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar},
                              {0, 0}, {kFar, 0}, {-kFar, 0}}},
        {"65 points on a circle", Circle(65, 200)},
        {"65 collinear points", Line(65)},
    };
}

QString Uniform(int count) {
    QStringList knots;
    for (int i = 0; i < count; ++i) {
        knots.append(QString::number(i));
    }
    return knots.join(QLatin1Char(' '));
}

std::vector<Parameters> ParameterSets() {
    return {
        {"no knots", QString(), 100, 3, 5, true, false},
        {"uniform knots", Uniform(80), 1, 1, 1, false, true},
        {"repeated knots", QStringLiteral("0 0 0 0 5 5 5 5 9 9 9 9 9 9 9 9"), 2, 10, 10, true, false},
        {"knots near the 32-bit limits",
         QStringLiteral("-2147483648 -2147483647 0 2147483646 2147483647"), 100, 3, 10, false, true},
        {"no knots", QString(), 100, 10, 1, false, false},
    };
}

} // namespace

std::vector<CheckScene> CheckScenes() {
    std::vector<CheckScene> scenes;
    // Counting from 0, scene i has point set i / 5 and parameter set i % 5: scene 7 is the single
    // point with the repeated knots.
    for (const PointSet &set : PointSets()) {
        for (const Parameters &parameters : ParameterSets()) {
            CheckScene scene;
            scene.name =
                QStringLiteral("%1, T %2, degree %3, levels %4, %5, shells %6, continuity %7")
                    .arg(QLatin1String(set.name))
                    .arg(parameters.tValues)
                    .arg(parameters.degree)
                    .arg(parameters.levels)
                    .arg(QLatin1String(parameters.knotsName))
                    .arg(parameters.shells ? QStringLiteral("on") : QStringLiteral("off"))
                    .arg(parameters.continuity ? QStringLiteral("on") : QStringLiteral("off"));
            scene.state.points = set.points;
            scene.state.knotText = parameters.knots;
            scene.state.tValues = parameters.tValues;
            // Keeps the shell index from 0 to tValues - 1 for the values used here: 1 gives 0, 2
            // gives 1 and 100 gives 50.
            scene.state.shell = parameters.tValues < 20 ? parameters.tValues - 1 : parameters.tValues / 2;
            scene.state.degree = parameters.degree;
            scene.state.levels = parameters.levels;
            scene.state.displayShells = parameters.shells;
            scene.state.endpointContinuity = parameters.continuity;
            // The window's own control polygon would hide a routine that draws nothing, or
            // draws the polygon itself, from the comparison with a reference.
            scene.state.displayPolyline = false;
            scenes.push_back(std::move(scene));
        }
    }
    return scenes;
}

} // namespace crv415
