/*
 * Checks two curves that pass through given points, where point i belongs to the parameter u = i:
 * a single polynomial through all of them and a natural cubic spline. Each test fits a curve and
 * evaluates it, comparing the result with the points, with a known cubic or with values worked out
 * by hand. The spline is also differentiated numerically to test its smoothness and its ends.
 * Outside the points the two differ: the polynomial extrapolates, while the spline stays at its
 * end points.
 */
#include "curvemath/cubicspline.h"
#include "curvemath/polynomial.h"

#include "curvetestsupport.h"

#include <QTest>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using curvemath::Vec2;
using namespace curvetest;

namespace {

// One-sided differences over four points spaced h apart; exact for cubics, so on one piece of
// the spline they give its derivatives at a piece's end without any truncation error. A
// negative h looks to the left.
struct Derivatives {
    Vec2 first;
    Vec2 second;
};

// All four samples must lie on one cubic piece, so u has to be a whole number and 3h must not go
// beyond 1 or -1. Check with u^3 at u = 1 and h = -1/3: the samples 1, 8/27, 1/27, 0 give -1/2 *
// (-11 + 5) = 3 for the slope and 9 * (2 - 4/3) = 6 for the second derivative, as expected.
Derivatives OneSided(const curvemath::NaturalCubicSpline &spline, double u, double h) {
    const Vec2 f0 = spline.At(u);
    const Vec2 f1 = spline.At(u + h);
    const Vec2 f2 = spline.At(u + 2 * h);
    const Vec2 f3 = spline.At(u + 3 * h);
    return {(1.0 / (6.0 * h)) * (-11.0 * f0 + 18.0 * f1 - 9.0 * f2 + 2.0 * f3),
            (1.0 / (h * h)) * (2.0 * f0 - 5.0 * f1 + 4.0 * f2 - f3)};
}

} // namespace

class TestInterpolation : public QObject {
    Q_OBJECT

private slots:
    void passesThroughEveryPoint_data();
    void passesThroughEveryPoint();
    void polynomialReproducesAPolynomial_data();
    void polynomialReproducesAPolynomial();
    void polynomialSmallInputs();
    void splineKnownValues_data();
    void splineKnownValues();
    void splineIsNaturalAndTwiceDifferentiable_data();
    void splineIsNaturalAndTwiceDifferentiable();
    void splineClampsItsParameter();
};

// The counts start at 1, where both curves are constant, and go up to 65, where the polynomial has
// a degree of up to 64.
void TestInterpolation::passesThroughEveryPoint_data() {
    QTest::addColumn<int>("count");

    for (const int count : {1, 2, 3, 4, 10, 33, 65}) {
        QTest::addRow("%d random points", count) << count;
    }
}

void TestInterpolation::passesThroughEveryPoint() {
    QFETCH(int, count);

    const std::vector<Vec2> points = RandomPolygon(count, 21);
    curvemath::InterpolatingPolynomial polynomial;
    polynomial.Fit(points);
    curvemath::NaturalCubicSpline spline;
    spline.Fit(points);
    QCOMPARE(polynomial.Size(), points.size());
    QCOMPARE(spline.Size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double u = static_cast<double>(i);
        // The polynomial must return its points exactly, whereas the spline may differ by
        // rounding.
        QVERIFY2(Distance(polynomial.At(u), points[i]) == 0.0,
                 Mismatch(polynomial.At(u), points[i]));
        QVERIFY2(Distance(spline.At(u), points[i]) <= 1e-9, Mismatch(spline.At(u), points[i]));
    }
    // Between the points both stay finite, however wildly the polynomial swings.
    for (double u = 0.0; u <= count - 1; u += 0.01) {
        QVERIFY(IsFinite(polynomial.At(u)));
        QVERIFY(IsFinite(spline.At(u)));
    }
}

void TestInterpolation::polynomialReproducesAPolynomial_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("u");

    // Four points are the fewest that determine a cubic. At 2.5 the expected value is x = 6 and y
    // = 15.625 - 5 = 10.625.
    QTest::newRow("4 points, between nodes") << 4 << 2.5;
    QTest::newRow("5 points, between nodes") << 5 << 0.5;
    QTest::newRow("8 points, near the last node") << 8 << 6.9;
    // The polynomial isn't clamped: at u = -1 it must follow the cubic to (-1, 1) and not stay at
    // its first point.
    QTest::newRow("8 points, extrapolated to the left") << 8 << -1.0;
    QTest::newRow("20 points, in the middle") << 20 << 9.5;
}

void TestInterpolation::polynomialReproducesAPolynomial() {
    QFETCH(int, count);
    QFETCH(double, u);

    // Samples of x = 2u + 1, y = u^3 - 2u: a polynomial of degree at most n - 1 through them
    // is that cubic itself, so its value anywhere is known.
    const auto cubic = [](double v) { return Vec2{2 * v + 1, v * v * v - 2 * v}; };
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(cubic(i));
    }
    curvemath::InterpolatingPolynomial polynomial;
    polynomial.Fit(points);
    const Vec2 expected = cubic(u);
    // The tolerance grows with the size of y. For u = 6.9, y is about 314.7, which allows an error
    // of roughly 3.2e-7.
    QVERIFY2(Distance(polynomial.At(u), expected) <= 1e-9 * (1 + std::fabs(expected.y)),
             Mismatch(polynomial.At(u), expected));
}

// One object is fitted with none, one and then two points, so each Fit must also discard the
// points before it. Without points the value is the origin, and with one point it is that point
// for any u, inside or outside the range.
void TestInterpolation::polynomialSmallInputs() {
    curvemath::InterpolatingPolynomial polynomial;
    polynomial.Fit({});
    QCOMPARE(polynomial.Size(), std::size_t{0});
    QCOMPARE(Distance(polynomial.At(0.5), {}), 0.0);

    const std::vector<Vec2> one = {{300, 400}};
    polynomial.Fit(one);
    QCOMPARE(Distance(polynomial.At(0.7), one[0]), 0.0);
    QCOMPARE(Distance(polynomial.At(-3.0), one[0]), 0.0);

    const std::vector<Vec2> two = {{200, 300}, {600, 500}};
    polynomial.Fit(two);
    // On the line through both points, 0.25 gives 200 + 0.25 * 400 = 300 and 300 + 0.25 * 200 =
    // 350. At u = 2 the line simply continues by another full step to (1000, 700).
    QVERIFY(Distance(polynomial.At(0.25), {300, 350}) <= 1e-12);
    QVERIFY(Distance(polynomial.At(2.0), {1000, 700}) <= 1e-12);
}

void TestInterpolation::splineKnownValues_data() {
    QTest::addColumn<std::vector<Vec2>>("points");
    QTest::addColumn<double>("u");
    QTest::addColumn<Vec2>("expected");

    // Through (0,0), (1,1), (2,0) the inner second derivative is 6(0 - 2 + 0) / 4 = -3, so
    // S(1/2) = 1/2 + (1/8 - 1/2)(-3)/6 = 0.6875.
    const std::vector<Vec2> tent = {{0, 0}, {1, 1}, {2, 0}};
    QTest::newRow("three points: hand-computed middle of the first piece")
        << tent << 0.5 << Vec2{0.5, 0.6875};
    // The tent is its own mirror image about u = 1, so 1.5 must give the same height as 0.5. This
    // checks the second piece separately from the first.
    QTest::newRow("three points: symmetric on the second piece")
        << tent << 1.5 << Vec2{1.5, 0.6875};
    QTest::newRow("two points give the straight segment")
        << std::vector<Vec2>{{200, 300}, {600, 500}} << 0.25 << Vec2{300, 350};
    // Points on a line at equal steps need no bending, so all second derivatives are zero. At 40.7
    // that gives x = 200 + 407 = 607 and y = 300 - 122.1 = 177.9.
    std::vector<Vec2> line;
    for (int i = 0; i < 65; ++i) {
        line.push_back({200.0 + 10 * i, 300.0 - 3 * i});
    }
    QTest::newRow("65 evenly spaced points on a line stay on it")
        << line << 40.7 << Vec2{607, 177.9};
    QTest::newRow("one point is a constant curve")
        << std::vector<Vec2>{{300, 400}} << 0.0 << Vec2{300, 400};
    QTest::newRow("no points give the origin") << std::vector<Vec2>{} << 0.5 << Vec2{};
}

void TestInterpolation::splineKnownValues() {
    QFETCH(std::vector<Vec2>, points);
    QFETCH(double, u);
    QFETCH(Vec2, expected);

    curvemath::NaturalCubicSpline spline;
    spline.Fit(points);
    QVERIFY2(Distance(spline.At(u), expected) <= 1e-9, Mismatch(spline.At(u), expected));
}

void TestInterpolation::splineIsNaturalAndTwiceDifferentiable_data() {
    QTest::addColumn<int>("count");

    // Three is the smallest count with an inner point, where two pieces meet and can be compared.
    for (const int count : {3, 4, 5, 10, 65}) {
        QTest::addRow("%d random points", count) << count;
    }
}

void TestInterpolation::splineIsNaturalAndTwiceDifferentiable() {
    QFETCH(int, count);

    curvemath::NaturalCubicSpline spline;
    spline.Fit(RandomPolygon(count, 31));
    // With a step of a third, the four samples span exactly one piece, from one point to the next.
    // A larger step would reach into the neighbouring cubic and make the formulas inexact.
    constexpr double h = 1.0 / 3.0;
    // Wider than the 1e-9 used for points because the differences magnify rounding: the second one
    // has coefficients adding up to 12 in size and divides by h * h, so errors can grow 108 times.
    constexpr double tolerance = 1e-7;
    const double last = count - 1;

    // Natural means that the second derivative is zero at both ends. The sampling goes inwards
    // from each end, since beyond them the spline is clamped and no longer the same cubic.
    const Vec2 startCurvature = OneSided(spline, 0.0, h).second;
    const Vec2 endCurvature = OneSided(spline, last, -h).second;
    QVERIFY2(Distance(startCurvature, {}) <= tolerance, Describe(startCurvature));
    QVERIFY2(Distance(endCurvature, {}) <= tolerance, Describe(endCurvature));

    // At each inner point the piece on the left and the piece on the right must agree in slope and
    // in second derivative. The end points are left out because they have a piece on one side
    // only.
    for (int i = 1; i < count - 1; ++i) {
        const Derivatives left = OneSided(spline, i, -h);
        const Derivatives right = OneSided(spline, i, h);
        QVERIFY2(Distance(left.first, right.first) <= tolerance,
                 "slope at " + QByteArray::number(i) + ": " + Mismatch(left.first, right.first));
        QVERIFY2(Distance(left.second, right.second) <= tolerance,
                 "curvature at " + QByteArray::number(i) + ": " +
                     Mismatch(left.second, right.second));
    }
}

// Five points give the range [0, 4]. Anything below it, and NaN too, must yield the first point
// exactly, and anything above it the last.
void TestInterpolation::splineClampsItsParameter() {
    const std::vector<Vec2> points = RandomPolygon(5, 41);
    curvemath::NaturalCubicSpline spline;
    spline.Fit(points);
    QCOMPARE(Distance(spline.At(-5.0), points.front()), 0.0);
    QCOMPARE(Distance(spline.At(1e300), points.back()), 0.0);
    QCOMPARE(Distance(spline.At(std::numeric_limits<double>::quiet_NaN()), points.front()), 0.0);
    QCOMPARE(Distance(spline.At(std::numeric_limits<double>::infinity()), points.back()), 0.0);
}

QTEST_APPLESS_MAIN(TestInterpolation)
#include "tst_interpolation.moc"
