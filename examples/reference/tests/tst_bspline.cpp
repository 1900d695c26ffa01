/*
 * Checks B-splines over integer knots from three sides: which inputs Assign accepts, whether basis
 * weights, curve points and the de Boor triangle agree with each other, and whether they match
 * weights worked out by hand. Qt Test runs a _data slot to fill a table, then the slot of the same
 * name once per row. AddKnotRows feeds the two tests of general properties, and Parameters chooses
 * where they evaluate. A spline gets its points, knots and degree through Assign before it is
 * evaluated, except where the undefined state itself is under test.
 */
#include "curvemath/bspline.h"
#include "curvemath/construction.h"

#include "curvetestsupport.h"

#include <QTest>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

using curvemath::Vec2;
using namespace curvetest;

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// With c points of degree d, these knots put the domain at [d, c]: 4 points of degree 3 take
// Uniform(8) and are defined on [3, 4].
std::vector<int32_t> Uniform(int32_t count) {
    std::vector<int32_t> knots;
    for (int32_t i = 0; i < count; ++i) {
        knots.push_back(i);
    }
    return knots;
}

// Parameters across the domain: an even grid plus every knot inside it and both ends.
std::vector<double> Parameters(const curvemath::BSpline &spline,
                               const std::vector<int32_t> &knots) {
    const double begin = spline.DomainBegin();
    const double end = spline.DomainEnd();
    std::vector<double> parameters;
    for (int step = 0; step <= 97; ++step) {
        // Multiplying before dividing keeps the end exact: for whole-number ends in the 32-bit
        // range the product at step 97 is an exact double, so the last sample is end itself and
        // not a neighbour.
        parameters.push_back(begin + (end - begin) * step / 97.0);
    }
    for (const int32_t knot : knots) {
        if (knot >= begin && knot <= end) {
            parameters.push_back(knot);
        }
    }
    return parameters;
}

// Knot vectors with their degree and point count, for tests that must hold for any knots.
void AddKnotRows() {
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("count");

    // A row needs at least count + degree + 1 knots, here 4 + 3 + 1 = 8. Values are streamed in
    // column order, while the tests fetch them by name.
    QTest::newRow("uniform cubic") << Uniform(8) << 3 << 4;
    QTest::newRow("uniform cubic over 65 points") << Uniform(69) << 3 << 65;
    QTest::newRow("uniform degree 10 over 11 points") << Uniform(22) << 10 << 11;
    QTest::newRow("linear") << Uniform(7) << 1 << 5;
    QTest::newRow("clamped quadratic") << std::vector<int32_t>{0, 0, 0, 1, 2, 3, 3, 3} << 2 << 5;
    QTest::newRow("double inner knot")
        << std::vector<int32_t>{0, 1, 2, 3, 4, 4, 5, 6, 7, 8} << 3 << 6;
    // Knot 4 fills indices 4 to 7, so the span before it uses P0..P3 and the span after it P4..P7.
    // The sides share no point, so Basis and At agree at u = 4 only if they choose the same span.
    QTest::newRow("inner knot repeated degree + 1 times: the curve jumps there")
        << std::vector<int32_t>{0, 1, 2, 3, 4, 4, 4, 4, 5, 6, 7, 8} << 3 << 8;
    QTest::newRow("uneven spacing") << std::vector<int32_t>{-7, -2, 0, 1, 9, 30, 31, 100} << 3 << 4;
    // The domain is kIntMin to kIntMax, whose width of 2^32 - 1 does not fit an int32_t, so knot
    // differences have to be formed in a wider type.
    QTest::newRow("knots at both ends of the 32-bit range")
        << std::vector<int32_t>{kIntMin, kIntMin, kIntMin, -5, 7, kIntMax, kIntMax, kIntMax} << 2
        << 5;
    QTest::newRow("more knots than needed: the rest is ignored")
        << std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 3 << 4;
}

} // namespace

class TestBSpline : public QObject {
    Q_OBJECT

private slots:
    void whenDefined_data();
    void whenDefined();
    void clampedKnots_data();
    void clampedKnots();
    void basisSumsToOne_data();
    void basisSumsToOne();
    void deBoorMatchesTheBasis_data();
    void deBoorMatchesTheBasis();
    void knownValues_data();
    void knownValues();
    void clampedCurveEndsAtTheEndPoints_data();
    void clampedCurveEndsAtTheEndPoints();
    void construction();
    void undefinedCurve();
    void parameterIsClampedToTheDomain();
};

void TestBSpline::whenDefined_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("degree");
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<bool>("defined");

    QTest::newRow("4 points, degree 3, 8 knots") << 4 << 3 << Uniform(8) << true;
    QTest::newRow("degree 0 is piecewise constant") << 2 << 0 << Uniform(3) << true;
    // From here to the negative degree the rows still have count + degree + 1 knots, such as 3 + 3
    // + 1 = 7, so a wrong knot count can't be what rejects them.
    QTest::newRow("degree equal to the point count") << 3 << 3 << Uniform(7) << false;
    QTest::newRow("degree above the point count") << 2 << 10 << Uniform(13) << false;
    QTest::newRow("no points") << 0 << 1 << Uniform(2) << false;
    QTest::newRow("negative degree") << 3 << -1 << Uniform(3) << false;
    QTest::newRow("one knot short") << 4 << 3 << Uniform(7) << false;
    QTest::newRow("no knots") << 4 << 3 << std::vector<int32_t>{} << false;
    QTest::newRow("all knots equal: empty domain") << 4 << 3 << std::vector<int32_t>(8, 5) << false;
    // The domain runs from knots[degree] to knots[count]. Here knots[3] and knots[4] are both 3,
    // so it is empty although spans around it are not.
    QTest::newRow("empty domain between longer spans")
        << 4 << 3 << std::vector<int32_t>{0, 1, 2, 3, 3, 4, 5, 6} << false;
    QTest::newRow("decreasing among the knots used")
        << 4 << 3 << std::vector<int32_t>{0, 1, 2, 3, 5, 4, 6, 7} << false;
    // Only the first 4 + 3 + 1 = 8 knots matter; the drop to -100 is at index 8, just past them.
    QTest::newRow("decreasing only among the knots ignored")
        << 4 << 3 << std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, -100} << true;
    QTest::newRow("widest knots") << 2 << 1
                                  << std::vector<int32_t>{kIntMin, kIntMin, kIntMax, kIntMax}
                                  << true;
}

void TestBSpline::whenDefined() {
    QFETCH(int, count);
    QFETCH(int, degree);
    QFETCH(std::vector<int32_t>, knots);
    QFETCH(bool, defined);

    QCOMPARE(curvemath::BSplineDefined(count, degree, knots), defined);
    curvemath::BSpline spline;
    QCOMPARE(spline.Assign(RandomPolygon(count, 1), knots, degree), defined);
    QCOMPARE(spline.Defined(), defined);
}

void TestBSpline::clampedKnots_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("degree");
    QTest::addColumn<std::vector<int32_t>>("expected");

    QTest::newRow("4 points, cubic: a Bezier curve")
        << 4 << 3 << std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1};
    // Both end values repeat degree + 1 times and the last one is count - degree: 5 points of
    // degree 3 give four zeros, the inner knot 1 and four twos.
    QTest::newRow("5 points, cubic") << 5 << 3 << std::vector<int32_t>{0, 0, 0, 0, 1, 2, 2, 2, 2};
    QTest::newRow("6 points, quadratic")
        << 6 << 2 << std::vector<int32_t>{0, 0, 0, 1, 2, 3, 4, 4, 4};
    QTest::newRow("2 points, linear") << 2 << 1 << std::vector<int32_t>{0, 0, 1, 1};
    QTest::newRow("degree equal to the point count") << 3 << 3 << std::vector<int32_t>{};
    QTest::newRow("no points") << 0 << 1 << std::vector<int32_t>{};
    QTest::newRow("negative degree") << 4 << -2 << std::vector<int32_t>{};
}

void TestBSpline::clampedKnots() {
    QFETCH(int, count);
    QFETCH(int, degree);
    QFETCH(std::vector<int32_t>, expected);

    // The leftover value shows whether the output is replaced: appending would keep 99 in front,
    // and inputs without a valid curve must leave the vector empty.
    std::vector<int32_t> knots = {99};
    curvemath::ClampedKnots(count, degree, knots);
    QCOMPARE(knots, expected);
}

void TestBSpline::basisSumsToOne_data() {
    AddKnotRows();
}

void TestBSpline::basisSumsToOne() {
    QFETCH(std::vector<int32_t>, knots);
    QFETCH(int, degree);
    QFETCH(int, count);

    curvemath::BSpline spline;
    QVERIFY(spline.Assign(RandomPolygon(count, 2), knots, degree));
    std::vector<double> basis;
    for (const double u : Parameters(spline, knots)) {
        // One vector serves all parameters, so Basis has to reset weights left from the previous
        // call; a stale one would push the sum off 1.
        spline.Basis(u, basis);
        QCOMPARE(basis.size(), static_cast<std::size_t>(count));
        double sum = 0.0;
        for (const double value : basis) {
            // Rounding may leave a weight a hair below zero; a truly negative one would let the
            // curve leave the convex hull of its control points.
            QVERIFY(value >= -1e-15);
            sum += value;
        }
        QVERIFY2(std::fabs(sum - 1.0) <= 1e-12,
                 "sum " + QByteArray::number(sum, 'g', 17) + " at u " + QByteArray::number(u));
    }
}

void TestBSpline::deBoorMatchesTheBasis_data() {
    AddKnotRows();
}

void TestBSpline::deBoorMatchesTheBasis() {
    QFETCH(std::vector<int32_t>, knots);
    QFETCH(int, degree);
    QFETCH(int, count);

    const std::vector<Vec2> control = RandomPolygon(count, 3);
    curvemath::BSpline spline;
    QVERIFY(spline.Assign(control, knots, degree));
    std::vector<double> basis;
    for (const double u : Parameters(spline, knots)) {
        spline.Basis(u, basis);
        Vec2 expected;
        // The curve point by definition, as the weighted sum over the whole polygon; points
        // outside the active span must get weight zero for this to match At.
        for (std::size_t i = 0; i < control.size(); ++i) {
            expected = expected + basis[i] * control[i];
        }
        const Vec2 point = spline.At(u);
        QVERIFY2(Distance(point, expected) <= 1e-9,
                 Mismatch(point, expected) + " at u " + QByteArray::number(u));
    }
}

void TestBSpline::knownValues_data() {
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<int>("degree");
    QTest::addColumn<double>("u");
    QTest::addColumn<std::vector<double>>("weights");

    // Uniform cubic: at a knot the weights are 1/6, 4/6, 1/6, in a span's middle
    // 1/48, 23/48, 23/48, 1/48.
    QTest::newRow("uniform cubic at the domain's start")
        << Uniform(8) << 3 << 3.0 << std::vector<double>{1 / 6.0, 4 / 6.0, 1 / 6.0, 0};
    QTest::newRow("uniform cubic at the domain's end")
        << Uniform(8) << 3 << 4.0 << std::vector<double>{0, 1 / 6.0, 4 / 6.0, 1 / 6.0};
    QTest::newRow("uniform cubic in the middle of the span")
        << Uniform(8) << 3 << 3.5 << std::vector<double>{1 / 48.0, 23 / 48.0, 23 / 48.0, 1 / 48.0};
    // A knot repeated as often as the degree leaves a single nonzero weight there, so the curve
    // touches that control point.
    QTest::newRow("quadratic with a double inner knot passes through P2")
        << std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 2} << 2 << 1.0
        << std::vector<double>{0, 0, 1, 0, 0};
    QTest::newRow("clamped quadratic starts at P0")
        << std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 2} << 2 << 0.0
        << std::vector<double>{1, 0, 0, 0, 0};
    QTest::newRow("clamped quadratic ends at P4") << std::vector<int32_t>{0, 0, 0, 1, 1, 2, 2, 2}
                                                  << 2 << 2.0 << std::vector<double>{0, 0, 0, 0, 1};
    QTest::newRow("linear over knots a billion apart passes through P1 at 0")
        << std::vector<int32_t>{kIntMin, -1000000000, 0, 1000000000, kIntMax} << 1 << 0.0
        << std::vector<double>{0, 1, 0};
    QTest::newRow("linear over knots a billion apart: a quarter of the way to P2")
        << std::vector<int32_t>{kIntMin, -1000000000, 0, 1000000000, kIntMax} << 1 << 2.5e8
        << std::vector<double>{0, 0.75, 0.25};
    // The midpoint of kIntMin and kIntMax is -0.5, so t = 1/2 and the cubic Bernstein weights are
    // 1/8, 3/8, 3/8 and 1/8.
    QTest::newRow("cubic with the widest knots: a Bezier curve at 1/2")
        << std::vector<int32_t>{kIntMin, kIntMin, kIntMin, kIntMin,
                                kIntMax, kIntMax, kIntMax, kIntMax}
        << 3 << -0.5 << std::vector<double>{0.125, 0.375, 0.375, 0.125};
}

void TestBSpline::knownValues() {
    QFETCH(std::vector<int32_t>, knots);
    QFETCH(int, degree);
    QFETCH(double, u);
    QFETCH(std::vector<double>, weights);

    const std::vector<Vec2> control = RandomPolygon(static_cast<int>(weights.size()), 4);
    Vec2 expected;
    for (std::size_t i = 0; i < control.size(); ++i) {
        expected = expected + weights[i] * control[i];
    }
    curvemath::BSpline spline;
    QVERIFY(spline.Assign(control, knots, degree));
    QVERIFY2(Distance(spline.At(u), expected) <= 1e-9, Mismatch(spline.At(u), expected));
}

void TestBSpline::clampedCurveEndsAtTheEndPoints_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("degree");

    QTest::newRow("2 points, linear") << 2 << 1;
    QTest::newRow("4 points, cubic") << 4 << 3;
    QTest::newRow("10 points, cubic") << 10 << 3;
    QTest::newRow("11 points, degree 10") << 11 << 10;
    QTest::newRow("65 points, degree 10") << 65 << 10;
}

void TestBSpline::clampedCurveEndsAtTheEndPoints() {
    QFETCH(int, count);
    QFETCH(int, degree);

    const std::vector<Vec2> control = RandomPolygon(count, 5);
    std::vector<int32_t> knots;
    curvemath::ClampedKnots(control.size(), degree, knots);
    curvemath::BSpline spline;
    QVERIFY(spline.Assign(control, knots, degree));
    QCOMPARE(spline.DomainBegin(), 0.0);
    QCOMPARE(spline.DomainEnd(), static_cast<double>(count - degree));
    // At either end, degree + 1 equal knots leave all the weight on one control point, so the
    // curve has to meet it.
    const Vec2 start = spline.At(spline.DomainBegin());
    const Vec2 end = spline.At(spline.DomainEnd());
    QVERIFY2(Distance(start, control.front()) <= 1e-9, Mismatch(start, control.front()));
    QVERIFY2(Distance(end, control.back()) <= 1e-9, Mismatch(end, control.back()));
}

void TestBSpline::construction() {
    // Uniform cubic over 6 points: u = 4.5 lies in the span [4, 5), on which P1..P4 act.
    const std::vector<Vec2> control = RandomPolygon(6, 6);
    curvemath::BSpline spline;
    QVERIFY(spline.Assign(control, Uniform(10), 3));
    curvemath::Construction construction;
    spline.DeBoorConstruction(4.5, construction);

    QCOMPARE(construction.LevelCount(), std::size_t{4});
    for (std::size_t i = 0; i < 4; ++i) {
        // Level 0 holds the control points unchanged, so the distance must be exactly zero. The
        // span starts at knot index 4, which makes the first active point 4 - 3 = 1.
        QCOMPARE(Distance(construction.Level(0)[i], control[i + 1]), 0.0);
    }
    QCOMPARE(construction.Level(1).size(), std::size_t{3});
    QCOMPARE(construction.Level(3).size(), std::size_t{1});
    QVERIFY(Distance(construction.Level(3)[0], spline.At(4.5)) <= 1e-12);
    // Every point of a level lies on the segment between its two parents.
    for (std::size_t level = 1; level < 4; ++level) {
        const auto parents = construction.Level(level - 1);
        const auto points = construction.Level(level);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // By the triangle inequality the way through the point is longer than the direct one
            // unless it lies on the segment, so the difference must vanish up to rounding.
            const double detour = Distance(parents[i], points[i]) +
                                  Distance(points[i], parents[i + 1]) -
                                  Distance(parents[i], parents[i + 1]);
            QVERIFY(detour <= 1e-9);
        }
    }

    // At the end of the domain the construction belongs to the last non-empty span.
    QVERIFY(spline.Assign(control, std::vector<int32_t>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 3));
    // That span is [2, 3] at knot index 5, so the first active point is 5 - 3 = 2. The repeated
    // end knot brings the top of the triangle to the last control point.
    spline.DeBoorConstruction(3.0, construction);
    QCOMPARE(Distance(construction.Level(0)[0], control[2]), 0.0);
    QVERIFY(Distance(construction.Level(3)[0], control.back()) <= 1e-9);
}

void TestBSpline::undefinedCurve() {
    curvemath::BSpline spline;
    QVERIFY(!spline.Defined());
    // A valid curve comes first so that the failed Assign has something to discard: if the old
    // state survived, the domain would still start at 3 instead of 0.
    QVERIFY(spline.Assign(RandomPolygon(4, 7), Uniform(8), 3));
    QVERIFY(!spline.Assign(RandomPolygon(4, 7), std::vector<int32_t>(8, 5), 3));
    QCOMPARE(spline.DomainBegin(), 0.0);
    QCOMPARE(spline.DomainEnd(), 0.0);
    QCOMPARE(Distance(spline.At(0.5), {}), 0.0);
    // Filled beforehand, like the construction below, so that output left untouched by an
    // undefined curve would show up.
    std::vector<double> basis = {1.0};
    spline.Basis(0.5, basis);
    QVERIFY(basis.empty());
    curvemath::Construction construction;
    construction.Build(RandomPolygon(3, 7),
                       [](std::size_t, std::size_t, Vec2 a, Vec2) { return a; });
    spline.DeBoorConstruction(0.5, construction);
    QCOMPARE(construction.LevelCount(), std::size_t{0});
}

void TestBSpline::parameterIsClampedToTheDomain() {
    curvemath::BSpline spline;
    QVERIFY(spline.Assign(RandomPolygon(5, 8), Uniform(9), 3));
    // Nine uniform knots for 5 points of degree 3 give the domain [3, 5]. Parameters outside it
    // are evaluated at an end itself, hence the exact comparisons.
    const Vec2 start = spline.At(3.0);
    const Vec2 end = spline.At(5.0);
    QCOMPARE(Distance(spline.At(-1e300), start), 0.0);
    // NaN compares false with both bounds, so a plain clamp would let it through; it has to count
    // as the start of the domain.
    QCOMPARE(Distance(spline.At(std::numeric_limits<double>::quiet_NaN()), start), 0.0);
    QCOMPARE(Distance(spline.At(7.0), end), 0.0);
    QCOMPARE(Distance(spline.At(std::numeric_limits<double>::infinity()), end), 0.0);
}

// Runs the tests without creating an application object. The moc include has to follow because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestBSpline)
#include "tst_bspline.moc"
