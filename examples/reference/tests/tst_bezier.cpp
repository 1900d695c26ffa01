/*
 * Checks Bezier evaluation, the de Casteljau construction and midpoint subdivision against answers
 * reached by another route: the closed cubic formula, a second evaluation method, or values worked
 * out by hand. Random polygons come from fixed seeds, so a failure can be repeated. De Casteljau
 * evaluation is first compared with the closed form and with Bernstein evaluation, and then serves
 * as the reference for the construction and subdivision tests. A failure there may therefore start
 * in the evaluator, so look at the evaluation tests first.
 */
#include "curvemath/bezier.h"
#include "curvemath/construction.h"
#include "curvemath/midpoint.h"

#include "curvetestsupport.h"

#include <QTest>

#include <cstddef>
#include <vector>

using curvemath::Vec2;
using namespace curvetest;

namespace {

// The cubic in closed form, (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3.
Vec2 Cubic(const std::vector<Vec2> &p, double t) {
    // Reads p[0] to p[3], so the polygon must hold at least four points. The scalar factors
    // multiply from left to right before the point is scaled.
    const double s = 1.0 - t;
    return s * s * s * p[0] + 3.0 * s * s * t * p[1] + 3.0 * s * t * t * p[2] + t * t * t * p[3];
}

// Returns the largest distance over the vertices only, not along the edges between them. The
// polygon needs at least two points, or i / last becomes 0 / 0, and control must not be empty
// because the result is dereferenced unchecked. With 5 vertices the parameters are 0, 1/4, 1/2,
// 3/4 and 1.
double MaxDistanceFromCurve(const std::vector<Vec2> &control, const std::vector<Vec2> &polygon) {
    // Vertex i of the refined polygon sits near the curve point at t = i / (size - 1): the
    // subdivided control points are spread evenly in parameter, like the original ones.
    std::vector<Vec2> work;
    double worst = 0.0;
    const double last = static_cast<double>(polygon.size() - 1);
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 onCurve = *curvemath::DeCasteljauPoint(control, i / last, work);
        worst = std::max(worst, Distance(polygon[i], onCurve));
    }
    return worst;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table, and its partner then runs once per row.
class TestBezier : public QObject {
    Q_OBJECT

private slots:
    void cubicMatchesClosedForm_data();
    void cubicMatchesClosedForm();
    void deCasteljauAgreesWithBernstein_data();
    void deCasteljauAgreesWithBernstein();
    void degeneratePolygons();
    void bernsteinPolynomials();
    void constructionSplitsTheCurve_data();
    void constructionSplitsTheCurve();
    void midpointKnownValues();
    void midpointSizeEndsAndJoints_data();
    void midpointSizeEndsAndJoints();
    void midpointConvergesQuadratically();
    void midpointDegenerateInput();
};

void TestBezier::cubicMatchesClosedForm_data() {
    QTest::addColumn<std::vector<Vec2>>("control");
    QTest::addColumn<double>("t");

    const std::vector<Vec2> square = {{200, 200}, {200, 600}, {600, 600}, {600, 200}};
    // Here x = (200 + 600 + 1800 + 600) / 8 = 400 and y = (200 + 1800 + 1800 + 200) / 8 = 500.
    QTest::newRow("t = 1/2 is (P0 + 3P1 + 3P2 + P3) / 8") << square << 0.5;
    QTest::newRow("t = 1/3") << square << 1.0 / 3.0;
    QTest::newRow("t = 0 is the first point") << square << 0.0;
    QTest::newRow("t = 1 is the last point") << square << 1.0;
    QTest::newRow("collinear points") << std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}} << 0.25;
    // Terms near 2^31 cancel down to (-0.5, -0.5), which leaves a tolerance of only 2e-12. At t =
    // 1/2 the weights are multiples of 1/8, so doubles hold these products exactly.
    QTest::newRow("coordinates at the ends of the 32-bit range")
        << std::vector<Vec2>{{-2147483648.0, 2147483647.0},
                             {2147483647.0, 2147483647.0},
                             {-2147483648.0, -2147483648.0},
                             {2147483647.0, -2147483648.0}}
        << 0.5;
}

void TestBezier::cubicMatchesClosedForm() {
    QFETCH(std::vector<Vec2>, control);
    QFETCH(double, t);

    const Vec2 expected = Cubic(control, t);
    // Grows with the size of the result, while the added 1 keeps it above zero at the origin:
    // (400, 500) allows about 9e-10.
    const double tolerance = 1e-12 * (1.0 + std::fabs(expected.x) + std::fabs(expected.y));
    std::vector<Vec2> work;
    const Vec2 nli = *curvemath::DeCasteljauPoint(control, t, work);
    const Vec2 bb = *curvemath::BernsteinPoint(control, t);
    QVERIFY2(Distance(nli, expected) <= tolerance, Mismatch(nli, expected));
    QVERIFY2(Distance(bb, expected) <= tolerance, Mismatch(bb, expected));
    // The exact comparison works because the row stores the literal 0.5. The eighths formula is a
    // second reference that does not pass through Cubic.
    if (t == 0.5) {
        const Vec2 eighths =
            0.125 * (control[0] + 3.0 * control[1] + 3.0 * control[2] + control[3]);
        QVERIFY2(Distance(nli, eighths) <= tolerance, Mismatch(nli, eighths));
    }
}

void TestBezier::deCasteljauAgreesWithBernstein_data() {
    QTest::addColumn<int>("count");

    // Runs from a single point, degree 0, up to 65 points, degree 64, where rounding has the most
    // steps to build up.
    for (const int count : {1, 2, 3, 4, 7, 20, 33, 64, 65}) {
        QTest::addRow("%d random points", count) << count;
    }
}

void TestBezier::deCasteljauAgreesWithBernstein() {
    QFETCH(int, count);

    std::vector<Vec2> work;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const std::vector<Vec2> control = RandomPolygon(count, seed);
        for (int step = 0; step <= 200; ++step) {
            // Dividing integers by 200 hits both ends exactly, 0 / 200 = 0 and 200 / 200 = 1,
            // which repeatedly adding 0.005 would not guarantee.
            const double t = step / 200.0;
            const Vec2 nli = *curvemath::DeCasteljauPoint(control, t, work);
            const Vec2 bb = *curvemath::BernsteinPoint(control, t);
            QVERIFY2(Distance(nli, bb) <= 1e-9,
                     Mismatch(bb, nli) + " at t " + QByteArray::number(t));
        }
        // At the ends de Casteljau has to reproduce the control point with no error at all, while
        // Bernstein evaluation is allowed 1e-9.
        QVERIFY(Distance(*curvemath::DeCasteljauPoint(control, 0.0, work), control.front()) == 0.0);
        QVERIFY(Distance(*curvemath::DeCasteljauPoint(control, 1.0, work), control.back()) == 0.0);
        QVERIFY(Distance(*curvemath::BernsteinPoint(control, 0.0), control.front()) <= 1e-9);
        QVERIFY(Distance(*curvemath::BernsteinPoint(control, 1.0), control.back()) <= 1e-9);
    }
}

void TestBezier::degeneratePolygons() {
    std::vector<Vec2> work;
    // An empty polygon has no curve point, so both evaluators return an empty optional. The other
    // tests dereference the result directly because their polygons are never empty.
    QVERIFY(!curvemath::DeCasteljauPoint({}, 0.5, work).has_value());
    QVERIFY(!curvemath::BernsteinPoint({}, 0.5).has_value());

    const std::vector<Vec2> one = {{300, 400}};
    for (const double t : {0.0, 0.5, 1.0}) {
        QCOMPARE(curvemath::DeCasteljauPoint(one, t, work)->x, 300.0);
        QCOMPARE(curvemath::BernsteinPoint(one, t)->y, 400.0);
    }

    const std::vector<Vec2> two = {{200, 300}, {600, 500}};
    // A quarter of the way along: 0.75 * 200 + 0.25 * 600 = 300 and 0.75 * 300 + 0.25 * 500 = 350.
    const Vec2 quarter = *curvemath::DeCasteljauPoint(two, 0.25, work);
    QVERIFY2(Distance(quarter, {300, 350}) <= 1e-12, Describe(quarter));
    QVERIFY2(Distance(*curvemath::BernsteinPoint(two, 0.25), {300, 350}) <= 1e-12,
             Describe(*curvemath::BernsteinPoint(two, 0.25)));
}

void TestBezier::bernsteinPolynomials() {
    // By hand: 3 * 0.5 * 0.25 = 0.375, and 2 * 0.25 * 0.75 = 0.375 for the next line.
    QCOMPARE(curvemath::Bernstein(3, 1, 0.5), 0.375);
    QCOMPARE(curvemath::Bernstein(2, 1, 0.25), 0.375);
    QCOMPARE(curvemath::Bernstein(0, 0, 0.7), 1.0);
    // An index outside 0..degree, or a negative degree, has to give 0. QCOMPARE's tolerance for
    // doubles is relative, so a comparison with 0.0 is in effect exact.
    QCOMPARE(curvemath::Bernstein(3, -1, 0.5), 0.0);
    QCOMPARE(curvemath::Bernstein(3, 4, 0.5), 0.0);
    QCOMPARE(curvemath::Bernstein(-1, 0, 0.5), 0.0);
    for (const int degree : {1, 3, 10, 64}) {
        for (const double t : {0.0, 0.1, 0.5, 0.9, 1.0}) {
            // The weights of one degree are non-negative and add up to 1, which makes a curve
            // point a weighted average of the control points.
            double sum = 0.0;
            for (int i = 0; i <= degree; ++i) {
                const double b = curvemath::Bernstein(degree, i, t);
                QVERIFY(b >= 0.0);
                sum += b;
            }
            QVERIFY2(std::fabs(sum - 1.0) <= 1e-12, QByteArray::number(sum, 'g', 17));
        }
    }
}

void TestBezier::constructionSplitsTheCurve_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("t");

    QTest::newRow("cubic at 1/2") << 4 << 0.5;
    QTest::newRow("quadratic at 0.3") << 3 << 0.3;
    QTest::newRow("two points at 0.8") << 2 << 0.8;
    QTest::newRow("65 points at 0.61") << 65 << 0.61;
    QTest::newRow("at t = 0 the left part is a single point") << 5 << 0.0;
}

void TestBezier::constructionSplitsTheCurve() {
    QFETCH(int, count);
    QFETCH(double, t);

    const std::vector<Vec2> control = RandomPolygon(count, 7);
    curvemath::Construction construction;
    // Expected is a triangle of points: level 0 is the control polygon, each further level has one
    // point fewer, and level n - 1 is the single curve point.
    curvemath::DeCasteljauConstruction(control, t, construction);

    const std::size_t n = control.size();
    QCOMPARE(construction.LevelCount(), n);
    for (std::size_t level = 0; level < n; ++level) {
        QCOMPARE(construction.Level(level).size(), n - level);
    }
    // One past the last level has to answer with an empty span rather than fail.
    QVERIFY(construction.Level(n).empty());
    for (std::size_t i = 0; i < n; ++i) {
        QCOMPARE(construction.Level(0)[i].x, control[i].x);
    }

    std::vector<Vec2> work;
    const Vec2 apex = construction.Level(n - 1)[0];
    const Vec2 onCurve = *curvemath::DeCasteljauPoint(control, t, work);
    QVERIFY2(Distance(apex, onCurve) <= 1e-9, Mismatch(apex, onCurve));

    // The first points of the levels are the control polygon of the curve's part over [0, t],
    // the last points that of the part over [t, 1].
    std::vector<Vec2> left;
    std::vector<Vec2> right;
    for (std::size_t level = 0; level < n; ++level) {
        left.push_back(construction.Level(level).front());
        // Inserted at the front because the right part starts at the curve point, found on the
        // last level, and ends at the last control point, found on level 0.
        right.insert(right.begin(), construction.Level(level).back());
    }
    for (const double s : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const Vec2 l = *curvemath::DeCasteljauPoint(left, s, work);
        // Parameter s of a part maps back to the whole curve: with t = 0.3 and s = 0.5 the left
        // part is compared at 0.15 and the right part at 0.3 + 0.5 * 0.7 = 0.65.
        const Vec2 expectedLeft = *curvemath::DeCasteljauPoint(control, s * t, work);
        QVERIFY2(Distance(l, expectedLeft) <= 1e-9, Mismatch(l, expectedLeft));
        const Vec2 r = *curvemath::DeCasteljauPoint(right, s, work);
        const Vec2 expectedRight = *curvemath::DeCasteljauPoint(control, t + s * (1 - t), work);
        QVERIFY2(Distance(r, expectedRight) <= 1e-9, Mismatch(r, expectedRight));
    }

    // Reuses the filled construction on purpose: an empty polygon must clear the earlier levels,
    // not leave them behind.
    curvemath::DeCasteljauConstruction({}, t, construction);
    QCOMPARE(construction.LevelCount(), std::size_t{0});
    QVERIFY(construction.Level(0).empty());
}

void TestBezier::midpointKnownValues() {
    const std::vector<Vec2> control = {{0, 0}, {400, 800}, {800, 0}};
    std::vector<Vec2> out;
    std::vector<Vec2> work;
    curvemath::MidpointSubdivision(control, 1, out, work);

    // The edge midpoints are (200, 400) and (600, 400), and their midpoint (400, 400) is the
    // joint, stored once, which makes 2 * (3 - 1) + 1 = 5 points. Halving these integers is exact,
    // so the distance must be 0.
    const std::vector<Vec2> expected = {{0, 0}, {200, 400}, {400, 400}, {600, 400}, {800, 0}};
    QCOMPARE(out.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QVERIFY2(Distance(out[i], expected[i]) == 0.0, Mismatch(out[i], expected[i]));
    }
}

void TestBezier::midpointSizeEndsAndJoints_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("levels");

    QTest::newRow("level 0 leaves the polygon as it is") << 5 << 0;
    QTest::newRow("2 points, 1 level") << 2 << 1;
    QTest::newRow("3 points, 5 levels") << 3 << 5;
    QTest::newRow("4 points, 10 levels") << 4 << 10;
    QTest::newRow("65 points, 1 level") << 65 << 1;
    // The largest case: 1024 * 64 + 1 = 65537 points.
    QTest::newRow("65 points, 10 levels") << 65 << 10;
}

void TestBezier::midpointSizeEndsAndJoints() {
    QFETCH(int, count);
    QFETCH(int, levels);

    const std::vector<Vec2> control = RandomPolygon(count, 3);
    std::vector<Vec2> out;
    std::vector<Vec2> work;
    curvemath::MidpointSubdivision(control, levels, out, work);

    // Holds only while levels lies between 0 and kMaxSubdivisionLevels, as in the rows above;
    // outside that range the level is clamped and the count would differ.
    const std::size_t pieces = std::size_t{1} << levels;
    const std::size_t n = control.size();
    QCOMPARE(out.size(), pieces * (n - 1) + 1);
    QCOMPARE(Distance(out.front(), control.front()), 0.0);
    QVERIFY(Distance(out.back(), control.back()) <= 1e-9);
    // Where two pieces meet, the polygon touches the curve: piece j starts at t = j / 2^k.
    for (std::size_t piece = 0; piece <= pieces; ++piece) {
        // With 3 points and 5 levels, piece 8 starts at vertex 16 and t = 8 / 32 = 1/4. The loop
        // includes piece == pieces, whose index is the last vertex.
        const Vec2 joint = out[piece * (n - 1)];
        const double t = static_cast<double>(piece) / static_cast<double>(pieces);
        const Vec2 onCurve = *curvemath::DeCasteljauPoint(control, t, work);
        QVERIFY2(Distance(joint, onCurve) <= 1e-9, Mismatch(joint, onCurve));
    }
}

void TestBezier::midpointConvergesQuadratically() {
    // The distance to the curve shrinks at every level, and once the pieces are short it
    // shrinks by the factor 4 of a method of second order; higher degrees get there later.
    std::vector<Vec2> out;
    std::vector<Vec2> work;
    // Starts at 3 points because two points already form their own curve: the distance would be
    // mere rounding and the ratio meaningless.
    for (const int count : {3, 4, 6, 10}) {
        const std::vector<Vec2> control = RandomPolygon(count, 11);
        double previous = 0.0;
        for (int levels = 0; levels <= 8; ++levels) {
            curvemath::MidpointSubdivision(control, levels, out, work);
            const double distance = MaxDistanceFromCurve(control, out);
            if (levels > 0) {
                // For the polygon (0, 0), (400, 800), (800, 0) the distance is 400 at level 0 and
                // 100 at level 1, a ratio of 4. Level 0 has no predecessor and is skipped.
                const double ratio = previous / distance;
                // Early levels need only halve the distance; from level 6 on the ratio must lie
                // between 3.5 and 4.5.
                const double lowest = levels >= 6 ? 3.5 : 2.0;
                QVERIFY2(ratio > lowest && ratio < 4.5,
                         QByteArray::number(count) + " points, level " +
                             QByteArray::number(levels) + ": shrank by " +
                             QByteArray::number(ratio));
            }
            previous = distance;
        }
    }
}

void TestBezier::midpointDegenerateInput() {
    // Starts with a leftover point, so the check below proves that empty input clears the output.
    std::vector<Vec2> out = {{1, 2}};
    std::vector<Vec2> work;
    curvemath::MidpointSubdivision({}, 5, out, work);
    QVERIFY(out.empty());

    const std::vector<Vec2> one = {{300, 400}};
    curvemath::MidpointSubdivision(one, 5, out, work);
    QCOMPARE(out.size(), std::size_t{1});
    QCOMPARE(out[0].y, 400.0);

    const std::vector<Vec2> three = RandomPolygon(3, 5);
    // A negative level count acts as 0 and keeps the 3 points; 1000 is cut to 12, giving 4096 * 2
    // + 1 = 8193.
    curvemath::MidpointSubdivision(three, -4, out, work);
    QCOMPARE(out.size(), std::size_t{3});
    curvemath::MidpointSubdivision(three, 1000, out, work);
    QCOMPARE(out.size(), (std::size_t{1} << curvemath::kMaxSubdivisionLevels) * 2 + 1);
}

// The tests only compute, so a main without an application object is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestBezier)
#include "tst_bezier.moc"
