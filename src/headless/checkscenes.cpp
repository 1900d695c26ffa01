/*
 * Builds the scene list as the product of hand-written tables: each point set is crossed with each
 * parameter row of its group. AddScenes turns every pair into a CheckScene whose id, readable name
 * and session state come from the same two rows, so the name cannot drift from what is run.
 * CheckScenes picks the groups and appends them in order. Nothing is random or kept between calls,
 * so two calls with the same selection give equal lists, and an index recorded by a worker points
 * to the same scene in another process.
 */
#include "headless/checkscenes.h"

#include <QStringList>

#include <cmath>
#include <numbers>

namespace crv415 {

namespace {

// The name is not owned, so it must outlive the set; the tables use string literals.
struct PointSet {
    const char *name;
    std::vector<TPoint> points;
};

// The tables fill this by position. T values, degree and levels are all int32_t, so swapping two
// of them still compiles: 100, 3, 5 means T 100, degree 3, levels 5.
struct Parameters {
    const char *knotsName;
    QString knots;
    int32_t tValues;
    int32_t degree;
    int32_t levels;
    bool shells;
    bool continuity;
};

// Dividing by count rather than count - 1 keeps the last point from repeating the first. With
// radius 200 the circle starts at (700, 300) and stays within x 300 to 700 and y 100 to 500.
std::vector<TPoint> Circle(int count, int32_t radius) {
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
        const double angle = 2 * std::numbers::pi * i / count;
        points.push_back({500 + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                          300 + static_cast<int32_t>(std::lround(radius * std::sin(angle)))});
    }
    return points;
}

// Both steps are constant, so rounding cannot bend the line. For 65 points it ends at (840, 420),
// past the right edge of an 800-wide window.
std::vector<TPoint> Line(int count) {
    std::vector<TPoint> points;
    for (int32_t i = 0; i < count; ++i) {
        points.push_back({200 + 10 * i, 100 + 5 * i});
    }
    return points;
}

std::vector<PointSet> EdgePointSets() {
    // Just below the int32_t maximum of 2147483647, so both signs fit, but the difference between
    // two such points, 4294966000, does not fit in 32 bits.
    constexpr int32_t kFar = 2147483000;
    return {
        {"no points", {}},
        {"1 point", {{500, 300}}},
        {"2 points", {{300, 300}, {700, 300}}},
        {"3 collinear points", {{300, 300}, {450, 300}, {600, 300}}},
        {"3 coincident points", {{450, 250}, {450, 250}, {450, 250}}},
        {"4 points", {{300, 450}, {350, 150}, {650, 150}, {700, 450}}},
        {"7 points",
         {{250, 400}, {320, 150}, {400, 420}, {480, 160}, {560, 430}, {640, 170}, {720, 400}}},
        {"7 points at negative coordinates",
         {{-700, -40},
          {-600, -300},
          {-500, -20},
          {-400, -350},
          {-300, -10},
          {-200, -280},
          {-100, -60}}},
        {"7 far-off points",
         {{-kFar, -kFar},
          {kFar, -kFar},
          {kFar, kFar},
          {-kFar, kFar},
          {0, 0},
          {kFar, 0},
          {-kFar, 0}}},
        {"65 points on a circle", Circle(65, 200)},
        {"65 collinear points", Line(65)},
    };
}

// Gives "0 1 2" for 3 and an empty string for 0.
QString Uniform(int count) {
    QStringList knots;
    for (int i = 0; i < count; ++i) {
        knots.append(QString::number(i));
    }
    return knots.join(QLatin1Char(' '));
}

std::vector<Parameters> EdgeParameterSets() {
    // Uniform(80) is long enough for the largest set: 65 points at degree 1 take 65 + 1 + 1 = 67
    // knots. The five knots near the limits are too few for most sets at degree 3.
    return {
        {"no knots", QString(), 100, 3, 5, true, false},
        {"uniform knots", Uniform(80), 1, 1, 1, false, true},
        {"repeated knots", QStringLiteral("0 0 0 0 5 5 5 5 9 9 9 9 9 9 9 9"), 2, 10, 10, true,
         false},
        {"knots near the 32-bit limits",
         QStringLiteral("-2147483648 -2147483647 0 2147483646 2147483647"), 100, 3, 10, false,
         true},
        {"no knots", QString(), 100, 10, 1, false, false},
    };
}

// Shapes a student places by hand, all inside the 800 x 600 window.
std::vector<PointSet> OrdinaryPointSets() {
    return {
        {"3 points, an arch", {{200, 450}, {400, 150}, {600, 450}}},
        {"4 points, a wave", {{150, 300}, {300, 120}, {500, 480}, {650, 300}}},
        {"5 points, a zigzag", {{120, 420}, {260, 180}, {400, 420}, {540, 180}, {680, 420}}},
        {"6 points, a loop",
         {{200, 400}, {350, 150}, {600, 200}, {550, 450}, {300, 420}, {420, 250}}},
        {"8 points, an S",
         {{150, 150},
          {350, 100},
          {500, 160},
          {420, 280},
          {300, 330},
          {260, 450},
          {420, 520},
          {650, 470}}},
        {"10 points, a spiral",
         {{400, 300},
          {460, 280},
          {470, 350},
          {380, 380},
          {320, 300},
          {360, 200},
          {500, 190},
          {560, 320},
          {470, 450},
          {290, 440}}},
        {"12 points, steps",
         {{100, 500},
          {160, 450},
          {220, 460},
          {280, 390},
          {340, 400},
          {400, 330},
          {460, 340},
          {520, 270},
          {580, 280},
          {640, 210},
          {700, 220},
          {740, 150}}},
    };
}

std::vector<Parameters> OrdinaryParameterSets() {
    // A B-spline takes points + degree + 1 knots, and the lists are sized for the 12-point shape:
    // 16 at degree 3, 15 at degree 2, and 18 where degree 4 needs 17. Smaller shapes leave knots
    // over.
    return {
        {"no knots", QString(), 20, 2, 3, true, false},
        {"no knots", QString(), 40, 3, 4, false, true},
        {"uniform knots", Uniform(16), 50, 3, 5, true, false},
        {"clamped knots", QStringLiteral("0 0 0 0 1 2 3 4 5 6 7 8 9 9 9 9"), 64, 3, 5, false,
         false},
        {"uniform knots", Uniform(18), 80, 4, 6, false, true},
        {"no knots", QString(), 100, 2, 5, true, true},
        {"clamped knots", QStringLiteral("0 0 0 1 2 3 4 5 6 7 8 9 10 10 10"), 30, 2, 3, true,
         false},
        {"no knots", QString(), 60, 4, 4, false, false},
    };
}

void AddScenes(std::vector<CheckScene> &scenes, const std::vector<PointSet> &sets,
               const std::vector<Parameters> &parameterSets, bool ordinary) {
    // Counts per call, so an id doesn't depend on the selection. Parameters vary fastest: with 8
    // rows, the second shape starts at ordinary-09. A row inserted in a table shifts the ids after
    // it.
    int number = 0;
    for (const PointSet &set : sets) {
        for (const Parameters &parameters : parameterSets) {
            CheckScene scene;
            scene.id = QStringLiteral("%1-%2")
                           .arg(ordinary ? QStringLiteral("ordinary") : QStringLiteral("edge"))
                           .arg(++number, 2, 10, QLatin1Char('0'));
            scene.ordinary = ordinary;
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
            // Keeps the shell index below the T count: T 1 gives 0, T 2 gives 1, T 20 gives 10 and
            // T 100 gives 50.
            scene.state.shell =
                parameters.tValues < 20 ? parameters.tValues - 1 : parameters.tValues / 2;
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
}

} // namespace

// All passes both tests. Ids are stable across selections but indexes are not: edge-01 is at index
// 56 under All, after 7 x 8 ordinary scenes, and at 0 under Edge.
std::vector<CheckScene> CheckScenes(SceneSelection selection) {
    std::vector<CheckScene> scenes;
    if (selection != SceneSelection::Edge) {
        AddScenes(scenes, OrdinaryPointSets(), OrdinaryParameterSets(), true);
    }
    if (selection != SceneSelection::Ordinary) {
        AddScenes(scenes, EdgePointSets(), EdgeParameterSets(), false);
    }
    return scenes;
}

QString SceneSelectionName(SceneSelection selection) {
    switch (selection) {
    case SceneSelection::Ordinary:
        return QStringLiteral("ordinary");
    case SceneSelection::Edge:
        return QStringLiteral("edge");
    case SceneSelection::All:
        break;
    }
    return QStringLiteral("all");
}

} // namespace crv415
