// The built module, loaded the way the program loads it, against a stand-in host whose
// services serve set values and record every drawing call.
#include "crv415/usercode.h"

#include "curvehelpers.h"
#include "curvemath/bspline.h"
#include "curvemath/pixel.h"

#include <QByteArray>
#include <QLibrary>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// Runs the drawing routines of a built curve module and checks what they draw. Each test fills the
// global fake host with points and settings, calls a routine by its export name, and compares the
// drawing calls that the service functions recorded there. The routines are resolved once, before
// the first test, and the fake host is replaced before each test row, so no row sees another's
// recordings. Expected pixels come from closed forms worked out here, while the last three tests
// check the helpers of curvehelpers.h against the module and curvemath. The metatype declaration
// lets a knot vector travel as a test data column.
Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
// The tests tell curves from shells by palette index alone, so these three values must match the
// ones the module draws with.
constexpr Crv415PaletteIndex kCurve = 2;
constexpr Crv415PaletteIndex kShell = 1;
constexpr Crv415PaletteIndex kPoint = 3;

struct Polyline {
    std::vector<TPoint> points;
    Crv415PaletteIndex index;
};

struct Dot {
    TPoint at;
    Crv415PaletteIndex index;
};

// The defaults describe a cubic with 100 samples and the shell slider at its middle; tests set
// only what differs from that.
struct FakeHost {
    std::vector<TPoint> points;
    int32_t tCount = 100;
    int32_t kCount = 5;
    int32_t degree = 3;
    int32_t tShell = 50;
    bool displayShells = false;
    bool epContinuity = false;
    // Exactly knotCount values on the heap, so that reading past them is a sanitizer error.
    std::unique_ptr<int32_t[]> knots;
    int32_t knotCount = 0;

    std::vector<Polyline> polylines;
    std::vector<Dot> dots;
    std::vector<std::pair<int32_t, int32_t>> shellRanges;
    // Calls of services that change the host's settings: a drawing routine makes none.
    int settingChanges = 0;

    // Assigning the new array frees the previous one, so a pointer fetched earlier dangles from
    // here on. An empty list leaves a non-null pointer with a count of 0. Nothing is lengthened to
    // points + degree + 1 as the contract in usercode.h describes, which lets tests offer the
    // module too few knots.
    void SetKnots(const std::vector<int32_t> &values) {
        knots = std::make_unique<int32_t[]>(values.size());
        std::copy(values.begin(), values.end(), knots.get());
        knotCount = static_cast<int32_t>(values.size());
    }

    // Returns copies in drawing order, so element 0 is the first polyline drawn with that index.
    std::vector<Polyline> PolylinesIn(Crv415PaletteIndex index) const {
        std::vector<Polyline> found;
        for (const Polyline &polyline : polylines) {
            if (polyline.index == index) {
                found.push_back(polyline);
            }
        }
        return found;
    }
};

// Global because the services are plain C functions without a context argument.
FakeHost fake;

// An empty vector's data() may or may not be null, so the null that the contract allows is forced
// here.
const TPoint *GetPoints() {
    return fake.points.empty() ? nullptr : fake.points.data();
}
int32_t GetPointCount() {
    return static_cast<int32_t>(fake.points.size());
}
// Serves both radius slots of the table, since either call counts as a settings change.
void SetRadius(int32_t) {
    ++fake.settingChanges;
}
int32_t GetTCount() {
    return fake.tCount;
}
int32_t GetKCount() {
    return fake.kCount;
}
int32_t GetDegree() {
    return fake.degree;
}
Crv415Bool GetDisplayShells() {
    return fake.displayShells ? 1 : 0;
}
int32_t GetTShell() {
    return fake.tShell;
}
// The points are copied because the array belongs to the caller and may be gone once the call
// returns. Calls with fewer than two points are recorded as well, although the contract says they
// draw nothing, so a test would notice them.
void DrawPolyline(const TPoint *points, int32_t count, Crv415PaletteIndex index) {
    fake.polylines.push_back({std::vector<TPoint>(points, points + count), index});
}
void DrawDot(int32_t x, int32_t y, Crv415PaletteIndex index) {
    fake.dots.push_back({{x, y}, index});
}
void SetCaption(const char *) {
    ++fake.settingChanges;
}
Crv415Bool IsDragging() {
    return 0;
}
int32_t GetDraggedIndex() {
    return -1;
}
void SetDisplayPolyline(Crv415Bool) {
    ++fake.settingChanges;
}
Crv415Bool GetDisplayPolyline() {
    return 1;
}
// Does not count as a settings change, so a module may print while drawing.
void DebugPrint(const char *, ...) {}
const int32_t *GetKnots() {
    return fake.knots.get();
}
int32_t GetKnotCount() {
    return fake.knotCount;
}
Crv415Bool GetEPContinuity() {
    return fake.epContinuity ? 1 : 0;
}
// Recorded rather than counted as a settings change, because the B-spline routine is expected to
// relabel the slider.
void SetShellRange(int32_t low, int32_t high) {
    fake.shellRanges.emplace_back(low, high);
}
void SetPaletteColor(uint8_t, uint8_t, uint8_t, Crv415PaletteIndex) {
    ++fake.settingChanges;
}
void GetPaletteColor(uint8_t *, uint8_t *, uint8_t *, Crv415PaletteIndex) {}

// Designated initialisers must follow the member order of HostServiceTable, and a slot left out
// would become a null pointer. The table has static storage because the contract lets a module
// keep the pointer it gets from UserInit.
const HostServiceTable kServices = {
    .GetPoints = GetPoints,
    .GetPointCount = GetPointCount,
    .SetPointRadius = SetRadius,
    .SetHitRadius = SetRadius,
    .GetTCount = GetTCount,
    .GetKCount = GetKCount,
    .GetDegree = GetDegree,
    .GetDisplayShells = GetDisplayShells,
    .GetTShell = GetTShell,
    .DrawPolyline = DrawPolyline,
    .DrawDot = DrawDot,
    .SetCaption = SetCaption,
    .IsDragging = IsDragging,
    .GetDraggedIndex = GetDraggedIndex,
    .SetDisplayPolyline = SetDisplayPolyline,
    .GetDisplayPolyline = GetDisplayPolyline,
    .DebugPrint = DebugPrint,
    .GetKnots = GetKnots,
    .GetKnotCount = GetKnotCount,
    .GetEPContinuity = GetEPContinuity,
    .SetShellRange = SetShellRange,
    .SetPaletteColor = SetPaletteColor,
    .GetPaletteColor = GetPaletteColor,
};

// Uniform(8) gives the knots 0 to 7.
std::vector<int32_t> Uniform(int32_t count) {
    std::vector<int32_t> knots;
    for (int32_t i = 0; i < count; ++i) {
        knots.push_back(i);
    }
    return knots;
}

// The pixel nearest to a point with coordinates in exact arithmetic.
TPoint Nearest(double x, double y) {
    // lround takes halves away from zero. Callers must pass values that fit 32 bits, as nothing is
    // clamped here.
    return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

QByteArray Describe(TPoint p) {
    return "(" + QByteArray::number(p.X) + ", " + QByteArray::number(p.Y) + ")";
}

bool Same(TPoint a, TPoint b) {
    return a.X == b.X && a.Y == b.Y;
}

// Square corners, multiples of 48 so that the known weights below give whole pixels.
const std::vector<TPoint> kSquare = {{240, 240}, {240, 624}, {624, 624}, {624, 240}};

// The cubic over kSquare in closed form.
TPoint CubicOverSquare(double t) {
    // The cubic Bernstein weights, which sum to 1. At t = 1/2 they are 1/8, 3/8, 3/8, 1/8, so x =
    // (240 + 720 + 1872 + 624) / 8 = 432 and y = (240 + 1872 + 1872 + 240) / 8 = 528.
    const double s = 1.0 - t;
    const double w[] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    double x = 0;
    double y = 0;
    for (int i = 0; i < 4; ++i) {
        x += w[i] * kSquare[i].X;
        y += w[i] * kSquare[i].Y;
    }
    return Nearest(x, y);
}

} // namespace

// Both arguments appear twice in the expansion, so they should have no side effects. A braced
// TPoint needs parentheses around it, or the preprocessor splits it at its comma. On failure
// QVERIFY2 returns from the enclosing function, so inside a helper it would not end the test
// itself.
#define VERIFY_SAME(actual, expected)                                                              \
    QVERIFY2(Same((actual), (expected)), Describe(actual) + " instead of " + Describe(expected))

// Qt Test runs the private slots as tests in declaration order. It calls initTestCase once, takes
// the rows from a test's _data slot, and wraps every row in init and cleanup.
class TestReferenceModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingDrawnWithTooFewPoints_data();
    void nothingDrawnWithTooFewPoints();
    void bezierCurves_data();
    void bezierCurves();
    void nliShellsAtTheLabelledParameter_data();
    void nliShellsAtTheLabelledParameter();
    void onlyNliAndBSplineDrawShells_data();
    void onlyNliAndBSplineDrawShells();
    void midpointSubdivision();
    void interpolatingCurvesPassThroughThePoints_data();
    void interpolatingCurvesPassThroughThePoints();
    void polynomialThroughManyPointsOnALine();
    void overshootIsClampedNotWrapped();
    void bsplineDomainAndKnots_data();
    void bsplineDomainAndKnots();
    void bsplineKnownPoints();
    void bsplineShells();
    void bsplineFetchesKnotsOnEveryCall();
    void templateRoundsLikeTheReference_data();
    void templateRoundsLikeTheReference();
    void templateSamplesLikeTheReference_data();
    void templateSamplesLikeTheReference();
    void templateClampsKnotsLikeTheReference();

private:
    // An unknown name makes at() throw instead of yielding a null routine.
    DrawRoutine Routine(const QByteArray &name) const { return routines_.at(name); }
    std::map<QByteArray, DrawRoutine> routines_;
};

// If a check fails here, Qt Test runs none of the test functions, so the tests can rely on six
// non-null routines.
void TestReferenceModule::initTestCase() {
    // Destroying a QLibrary does not unload the library, so the resolved pointers outlive this
    // local object.
    QLibrary library(QStringLiteral(REFERENCE_MODULE_PATH));
    QVERIFY2(library.load(), qPrintable(library.errorString()));
    for (const char *name :
         {CRV415_EXPORT_DRAW_NLI, CRV415_EXPORT_DRAW_BB, CRV415_EXPORT_DRAW_MIDPOINT,
          CRV415_EXPORT_DRAW_POLYNOMIAL, CRV415_EXPORT_DRAW_SPLINE, CRV415_EXPORT_DRAW_BSPLINE}) {
        // A missing export is stored as null, and the loop below reports it by name.
        routines_[name] = reinterpret_cast<DrawRoutine>(library.resolve(name));
    }
    const auto userInit =
        reinterpret_cast<UserInitRoutine>(library.resolve(CRV415_EXPORT_USER_INIT));
    QVERIFY(userInit != nullptr);
    // A host that never calls UserInit still gets harmless drawing routines.
    QCOMPARE(routines_.size(), std::size_t{6});
    // This loop must stay ahead of the userInit call: afterwards the routines would have services,
    // and the uninitialised case would no longer be exercised. The check is only that each call
    // returns.
    for (const auto &[name, routine] : routines_) {
        QVERIFY2(routine != nullptr, name);
        routine();
    }
    userInit(&kServices);
}

void TestReferenceModule::init() {
    // Also frees the knot array, so a knot pointer must not be carried from one row to the next.
    fake = FakeHost{};
}

void TestReferenceModule::cleanup() {
    // Running after every row, this extends the ban on changing settings to each routine and input
    // that the tests use.
    QCOMPARE(fake.settingChanges, 0);
}

void TestReferenceModule::nothingDrawnWithTooFewPoints_data() {
    QTest::addColumn<QByteArray>("routine");
    QTest::addColumn<int>("count");

    for (const char *name :
         {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
        QTest::addRow("%s, no points (null list)", name) << QByteArray(name) << 0;
        QTest::addRow("%s, one point", name) << QByteArray(name) << 1;
    }
}

void TestReferenceModule::nothingDrawnWithTooFewPoints() {
    QFETCH(QByteArray, routine);
    QFETCH(int, count);

    // With a count of 0 the list is empty and GetPoints returns null.
    fake.points.assign(static_cast<std::size_t>(count), TPoint{300, 300});
    fake.displayShells = true;
    // Degree 1 with three knots is exactly enough for one point (1 + 1 + 1), so a shortage of
    // knots cannot be what keeps the B-spline from drawing.
    fake.degree = 1;
    fake.SetKnots(Uniform(3));
    Routine(routine)();
    QVERIFY(fake.polylines.empty());
    QVERIFY(fake.dots.empty());
    // The B-spline routine must give up before it relabels the slider, not just before it draws.
    QVERIFY(fake.shellRanges.empty());
}

void TestReferenceModule::bezierCurves_data() {
    QTest::addColumn<QByteArray>("routine");
    QTest::addColumn<int32_t>("tCount");
    QTest::addColumn<int>("samples");

    // The expected sample count is max(T values, 2), so a single T value still yields both ends.
    for (const char *name : {"DrawNLI", "DrawBB"}) {
        QTest::addRow("%s, 1 T value still draws the chord", name) << QByteArray(name) << 1 << 2;
        QTest::addRow("%s, 3 T values: ends and middle", name) << QByteArray(name) << 3 << 3;
        QTest::addRow("%s, 100 T values", name) << QByteArray(name) << 100 << 100;
    }
}

void TestReferenceModule::bezierCurves() {
    QFETCH(QByteArray, routine);
    QFETCH(int32_t, tCount);
    QFETCH(int, samples);

    fake.points = kSquare;
    fake.tCount = tCount;
    Routine(routine)();

    QCOMPARE(fake.polylines.size(), std::size_t{1});
    const Polyline &curve = fake.polylines[0];
    QCOMPARE(curve.index, kCurve);
    QCOMPARE(curve.points.size(), static_cast<std::size_t>(samples));
    VERIFY_SAME(curve.points.front(), kSquare.front());
    VERIFY_SAME(curve.points.back(), kSquare.back());
    // Only the three-sample row has a vertex at t = 1/2; with 100 samples the parameters are k /
    // 99, which never equals it.
    if (samples == 3) {
        // (P0 + 3 P1 + 3 P2 + P3) / 8
        VERIFY_SAME(curve.points[1], (TPoint{432, 528}));
    }
    QVERIFY(fake.dots.empty());
}

// Here t is position / maximum, where the maximum is T values - 1 below 20 T values and T values
// from 20 on. The rows at 19 and 20 pin both sides of that switch.
void TestReferenceModule::nliShellsAtTheLabelledParameter_data() {
    QTest::addColumn<int32_t>("tCount");
    QTest::addColumn<int32_t>("position");
    QTest::addColumn<double>("t");

    QTest::newRow("100 T values, position 50: t = 1/2") << 100 << 50 << 0.5;
    QTest::newRow("10 T values, position 3 of maximum 9: t = 1/3") << 10 << 3 << 1.0 / 3.0;
    QTest::newRow("19 T values, position 18 of maximum 18: t = 1") << 19 << 18 << 1.0;
    // Dividing by 19 would give about 0.526 instead of 0.5.
    QTest::newRow("20 T values, position 10 of maximum 20, not 19") << 20 << 10 << 0.5;
    // The maximum is 1 - 1 = 0, so dividing by it unchanged would be 0 / 0.
    QTest::newRow("1 T value: maximum 0 counts as 1") << 1 << 0 << 0.0;
}

void TestReferenceModule::nliShellsAtTheLabelledParameter() {
    QFETCH(int32_t, tCount);
    QFETCH(int32_t, position);
    QFETCH(double, t);

    fake.points = kSquare;
    fake.tCount = tCount;
    fake.tShell = position;
    fake.displayShells = true;
    Routine("DrawNLI")();

    QCOMPARE(fake.PolylinesIn(kCurve).size(), std::size_t{1});
    const auto shells = fake.PolylinesIn(kShell);
    // Four points reduce to levels of three, two and one points. The first two levels are
    // polylines and the last is the dot.
    QCOMPARE(shells.size(), std::size_t{2});
    QCOMPARE(shells[0].points.size(), std::size_t{3});
    QCOMPARE(shells[1].points.size(), std::size_t{2});
    // For t = 1/3 this is (240, 240 + 384 / 3) = (240, 368).
    const TPoint firstOfLevelOne = Nearest((1 - t) * kSquare[0].X + t * kSquare[1].X,
                                           (1 - t) * kSquare[0].Y + t * kSquare[1].Y);
    VERIFY_SAME(shells[0].points[0], firstOfLevelOne);
    QCOMPARE(fake.dots.size(), std::size_t{1});
    QCOMPARE(fake.dots[0].index, kPoint);
    // For t = 1/3 the weights are 8, 12, 6 and 1 over 27, which gives (339.6, 496) and so the
    // pixel (340, 496).
    VERIFY_SAME(fake.dots[0].at, CubicOverSquare(t));
}

void TestReferenceModule::onlyNliAndBSplineDrawShells_data() {
    QTest::addColumn<QByteArray>("routine");

    for (const char *name : {"DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline"}) {
        QTest::newRow(name) << QByteArray(name);
    }
}

void TestReferenceModule::onlyNliAndBSplineDrawShells() {
    QFETCH(QByteArray, routine);

    fake.points = kSquare;
    // Shells are switched on, so drawing just the curve shows that these routines ignore the
    // setting.
    fake.displayShells = true;
    Routine(routine)();
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    QCOMPARE(fake.polylines[0].index, kCurve);
    QVERIFY(fake.dots.empty());
}

void TestReferenceModule::midpointSubdivision() {
    fake.points = {{200, 200}, {400, 600}, {600, 200}};
    fake.kCount = 1;
    Routine("DrawMidpoint")();
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    // One halving gives the edge midpoints (300, 400) and (500, 400), and their midpoint (400,
    // 400) is where the two halves join. That shared point appears once, hence five points and not
    // six.
    const std::vector<TPoint> expected = {
        {200, 200}, {300, 400}, {400, 400}, {500, 400}, {600, 200}};
    const auto &polygon = fake.polylines[0].points;
    QCOMPARE(polygon.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        VERIFY_SAME(polygon[i], expected[i]);
    }

    // init does not run between the two halves of this test, so the first polygon has to be
    // removed for index 0 to mean the new one. The reference polygon is dangling from here on.
    fake.polylines.clear();
    fake.points = kSquare;
    fake.kCount = 10;
    Routine("DrawMidpoint")();
    // Ten halvings make 2^10 = 1024 pieces of three edges each, plus one starting point: 3073
    // points.
    QCOMPARE(fake.polylines[0].points.size(), std::size_t{1024 * 3 + 1});
    VERIFY_SAME(fake.polylines[0].points.back(), kSquare.back());
}

void TestReferenceModule::interpolatingCurvesPassThroughThePoints_data() {
    QTest::addColumn<QByteArray>("routine");

    QTest::newRow("polynomial") << QByteArray("DrawPolynomial");
    QTest::newRow("spline") << QByteArray("DrawSpline");
}

void TestReferenceModule::interpolatingCurvesPassThroughThePoints() {
    QFETCH(QByteArray, routine);

    // 100 samples over [0, 3] land on the parameters 0, 1, 2, 3 at samples 0, 33, 66, 99.
    fake.points = {{200, 300}, {350, 500}, {500, 250}, {700, 420}};
    Routine(routine)();
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    const auto &curve = fake.polylines[0].points;
    QCOMPARE(curve.size(), std::size_t{100});
    for (std::size_t i = 0; i < 4; ++i) {
        VERIFY_SAME(curve[33 * i], fake.points[i]);
    }
}

void TestReferenceModule::polynomialThroughManyPointsOnALine() {
    // The polynomial through equally spaced points on a line is that line. 65 such points are
    // as badly conditioned as interpolation in the window gets: evaluated in plain double
    // precision, vertex 98 landed 201 pixels off, at (1035, 518).
    for (int32_t i = 0; i < 65; ++i) {
        fake.points.push_back({200 + 10 * i, 100 + 5 * i});
    }
    Routine("DrawPolynomial")();
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    const auto &curve = fake.polylines[0].points;
    QCOMPARE(curve.size(), std::size_t{100});
    // Vertex i lies at u = 64 i / 99, which is never half a pixel from a whole one.
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const double u = 64.0 * static_cast<double>(i) / 99.0;
        VERIFY_SAME(curve[i], Nearest(200 + 10 * u, 100 + 5 * u));
    }
    // Here u = 64 * 98 / 99 = 63.35, so the exact point is about (833.5, 416.8), with x just above
    // the half.
    VERIFY_SAME(curve[98], (TPoint{834, 417}));
}

void TestReferenceModule::overshootIsClampedNotWrapped() {
    // 65 points zigzagging 800 pixels: near the ends the polynomial through them swings many
    // orders of magnitude beyond the 32-bit range, both ways.
    for (int32_t i = 0; i < 65; ++i) {
        // The last index, 64, is even, so both ends of the zigzag have Y = 200.
        fake.points.push_back({200 + 10 * i, i % 2 == 0 ? 200 : 1000});
    }
    Routine("DrawPolynomial")();
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    const auto &curve = fake.polylines[0].points;
    VERIFY_SAME(curve.front(), fake.points.front());
    VERIFY_SAME(curve.back(), fake.points.back());
    // Top and bottom mean the limits of the 32-bit range, not of the screen, where Y grows
    // downwards.
    bool reachesTop = false;
    bool reachesBottom = false;
    for (const TPoint p : curve) {
        // A value that wrapped round would land somewhere inside the range, so hitting both limits
        // exactly shows saturation.
        reachesTop = reachesTop || p.Y == kIntMax;
        reachesBottom = reachesBottom || p.Y == kIntMin;
    }
    QVERIFY(reachesTop);
    QVERIFY(reachesBottom);
}

// For n points and degree d the curve needs n + d + 1 knots, and its domain runs from knots[d] to
// knots[n]. Labelled and drawn are separate columns because an empty domain is still reported to
// the slider although no curve follows.
void TestReferenceModule::bsplineDomainAndKnots_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int32_t>("degree");
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<bool>("epContinuity");
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<int32_t>("low");
    QTest::addColumn<int32_t>("high");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("knots 0..7 for 4 points, cubic: domain [3, 4]")
        << 4 << 3 << Uniform(8) << false << true << 3 << 4 << true;
    // The first 4 + 2 + 1 = 7 knots count, so the domain ends at knots[4] = 4. Counting back from
    // the end of all ten would give 7 instead.
    QTest::newRow("more knots than needed: domain from the first n + d + 1")
        << 4 << 2 << Uniform(10) << false << true << 2 << 4 << true;
    // Seven knots where 4 + 3 + 1 = 8 are needed. The fake's array is exactly that long, so a
    // sanitizer reports a read of the eighth.
    QTest::newRow("one knot short: not read past, nothing drawn")
        << 4 << 3 << Uniform(7) << false << false << 0 << 0 << false;
    QTest::newRow("no knots at all")
        << 4 << 3 << std::vector<int32_t>{} << false << false << 0 << 0 << false;
    QTest::newRow("all knots equal: the empty domain is shown, nothing drawn")
        << 4 << 3 << std::vector<int32_t>(8, 5) << false << true << 5 << 5 << false;
    // Seven knots are enough for 3 + 3 + 1, so the degree alone is the reason to refuse.
    QTest::newRow("degree as high as the point count: nothing")
        << 3 << 3 << Uniform(7) << false << false << 0 << 0 << false;
    // The host's two knots are too few and decreasing, so using them could not give this result.
    // Five points at degree 3 leave 5 - 3 = 2 spans, hence the domain [0, 2].
    QTest::newRow("endpoint continuity ignores the host's knots")
        << 5 << 3 << std::vector<int32_t>{9, 8} << true << true << 0 << 2 << true;
    // The domain is 2^32 - 1 wide, which overflows a 32-bit subtraction, so the module has to
    // compute in a wider type.
    QTest::newRow("widest knots") << 4 << 3
                                  << std::vector<int32_t>{kIntMin, kIntMin, kIntMin, kIntMin,
                                                          kIntMax, kIntMax, kIntMax, kIntMax}
                                  << false << true << kIntMin << kIntMax << true;
}

void TestReferenceModule::bsplineDomainAndKnots() {
    QFETCH(int, count);
    QFETCH(int32_t, degree);
    QFETCH(std::vector<int32_t>, knots);
    QFETCH(bool, epContinuity);
    QFETCH(bool, labelled);
    QFETCH(int32_t, low);
    QFETCH(int32_t, high);
    QFETCH(bool, drawn);

    for (int32_t i = 0; i < count; ++i) {
        fake.points.push_back({200 + 60 * i, i % 2 == 0 ? 300 : 500});
    }
    fake.degree = degree;
    fake.SetKnots(knots);
    fake.epContinuity = epContinuity;
    Routine("DrawBSpline")();

    if (labelled) {
        QCOMPARE(fake.shellRanges.size(), std::size_t{1});
        QCOMPARE(fake.shellRanges[0].first, low);
        QCOMPARE(fake.shellRanges[0].second, high);
    } else {
        QVERIFY(fake.shellRanges.empty());
    }
    // The unsigned literals matter: braces reject the narrowing from a run-time int to size_t.
    QCOMPARE(fake.polylines.size(), std::size_t{drawn ? 1u : 0u});
    if (drawn) {
        QCOMPARE(fake.polylines[0].index, kCurve);
        QCOMPARE(fake.polylines[0].points.size(), std::size_t{100});
    }
}

void TestReferenceModule::bsplineKnownPoints() {
    fake.points = kSquare;
    fake.degree = 3;
    fake.SetKnots(Uniform(8));
    Routine("DrawBSpline")();
    // A uniform cubic starts at (P0 + 4 P1 + P2) / 6 and ends at (P1 + 4 P2 + P3) / 6.
    const auto &uniform = fake.polylines.at(0).points;
    // x = (240 + 960 + 624) / 6 = 304 and y = (240 + 2496 + 624) / 6 = 560.
    VERIFY_SAME(uniform.front(), (TPoint{304, 560}));
    VERIFY_SAME(uniform.back(), (TPoint{560, 560}));

    fake.polylines.clear();
    // A fifth point raises the need to 5 + 3 + 1 = 9 knots while the host still has eight. The
    // second curve can therefore only come from knots that the module builds itself.
    fake.points.push_back({800, 500});
    fake.epContinuity = true;
    Routine("DrawBSpline")();
    const auto &clamped = fake.polylines.at(0).points;
    // Clamped end knots make the curve start and end on the outer control points, unlike the
    // uniform curve above.
    VERIFY_SAME(clamped.front(), kSquare.front());
    VERIFY_SAME(clamped.back(), (TPoint{800, 500}));
}

void TestReferenceModule::bsplineShells() {
    fake.points = kSquare;
    fake.degree = 3;
    fake.SetKnots(Uniform(8));
    fake.displayShells = true;
    // Position 50 of a maximum of 100 is the middle of the domain [3, 4].
    fake.tShell = 50;
    Routine("DrawBSpline")();

    QCOMPARE(fake.PolylinesIn(kCurve).size(), std::size_t{1});
    const auto shells = fake.PolylinesIn(kShell);
    // The degree sets the number of levels: a cubic goes through three, two and one points, the
    // last being the dot.
    QCOMPARE(shells.size(), std::size_t{2});
    QCOMPARE(shells[0].points.size(), std::size_t{3});
    QCOMPARE(shells[1].points.size(), std::size_t{2});
    // u = 3.5, the middle of the only span: (P0 + 23 P1 + 23 P2 + P3) / 48.
    QCOMPARE(fake.dots.size(), std::size_t{1});
    QCOMPARE(fake.dots[0].index, kPoint);
    VERIFY_SAME(fake.dots[0].at, (TPoint{432, 608}));
}

void TestReferenceModule::bsplineFetchesKnotsOnEveryCall() {
    fake.points = kSquare;
    fake.degree = 3;
    fake.SetKnots(Uniform(8));
    Routine("DrawBSpline")();
    // Replacing the knots frees the old array: a module that kept the old pointer reads
    // freed memory here.
    fake.SetKnots({0, 0, 0, 0, 10, 10, 10, 10});
    Routine("DrawBSpline")();

    QCOMPARE(fake.shellRanges.size(), std::size_t{2});
    QCOMPARE(fake.shellRanges[1].first, 0);
    QCOMPARE(fake.shellRanges[1].second, 10);
    VERIFY_SAME(fake.polylines.at(1).points.front(), kSquare.front());
    VERIFY_SAME(fake.polylines.at(1).points.back(), kSquare.back());
}

// The module template's helpers (curvehelpers.h) against the reference's own values.
void TestReferenceModule::templateRoundsLikeTheReference_data() {
    QTest::addColumn<double>("value");

    QTest::newRow("a half rounds up") << 2.5;
    QTest::newRow("a negative half rounds down") << -2.5;
    // Adding 0.5 to this value rounds to 1.0 in double precision, so rounding by floor(value +
    // 0.5) would give 1 instead of 0.
    QTest::newRow("just below a half") << 0.49999999999999994;
    QTest::newRow("an ordinary pixel") << 433.7;
    QTest::newRow("just inside the top of the range") << 2147483646.6;
    QTest::newRow("the top of the range") << 2147483647.0;
    // Rounds to -2147483648, the lowest value that still fits.
    QTest::newRow("just inside the bottom") << -2147483647.6;
    QTest::newRow("1e300 saturates, it does not wrap") << 1e300;
    QTest::newRow("-1e300") << -1e300;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    // Comparisons with NaN are false, so it slips through a clamp written only with less-than and
    // greater-than tests.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void TestReferenceModule::templateRoundsLikeTheReference() {
    QFETCH(double, value);
    // Only agreement between the two functions is checked; the row names are not asserted as
    // results.
    QCOMPARE(ToPixel(value), curvemath::ToPixel(value));
}

void TestReferenceModule::templateSamplesLikeTheReference_data() {
    QTest::addColumn<int32_t>("tCount");
    QTest::addColumn<int32_t>("position");

    QTest::newRow("1 T value: 2 samples, shell maximum 0") << 1 << 0;
    QTest::newRow("2 T values") << 2 << 1;
    QTest::newRow("10 T values, shell 3 of 9") << 10 << 3;
    QTest::newRow("19 T values, shell 18 of 18") << 19 << 18;
    // At t = 1/2 the chord point is (599.5, 506.5), so this row also compares how both sides round
    // exact halves.
    QTest::newRow("20 T values, shell 10 of 20") << 20 << 10;
    QTest::newRow("100 T values, shell 37 of 100") << 100 << 37;
}

// Over two points the reference's NLI-Form is their chord, so the template's helpers must
// place every sample and the shell's point where the reference does.
void TestReferenceModule::templateSamplesLikeTheReference() {
    QFETCH(int32_t, tCount);
    QFETCH(int32_t, position);

    const TPoint a{201, 300};
    const TPoint b{998, 713};
    fake.points = {a, b};
    fake.tCount = tCount;
    fake.tShell = position;
    fake.displayShells = true;
    Routine("DrawNLI")();

    const auto chord = [a, b](double t) {
        return TPoint{ToPixel((1 - t) * a.X + t * b.X), ToPixel((1 - t) * a.Y + t * b.Y)};
    };
    const int32_t samples = SampleCount(tCount);
    // Shells are on, yet two points have no intermediate level to draw: the first reduction is
    // already the single dot.
    QCOMPARE(fake.polylines.size(), std::size_t{1});
    const auto &curve = fake.polylines[0].points;
    QCOMPARE(curve.size(), static_cast<std::size_t>(samples));
    for (int32_t k = 0; k < samples; ++k) {
        VERIFY_SAME(curve[static_cast<std::size_t>(k)], chord(SampleParameter(k, samples, 0, 1)));
    }
    QCOMPARE(fake.dots.size(), std::size_t{1});
    VERIFY_SAME(fake.dots[0].at, chord(ShellParameter(position, tCount)));
}

void TestReferenceModule::templateClampsKnotsLikeTheReference() {
    // The ranges cover every point count the host allows and go past the slider's degrees at the
    // low end. They include degrees at or above the point count, where both functions must agree
    // as well.
    for (int32_t count = 0; count <= 65; ++count) {
        for (int32_t degree = -1; degree <= 10; ++degree) {
            std::vector<int32_t> expected;
            curvemath::ClampedKnots(static_cast<std::size_t>(count), degree, expected);
            // The largest sequence needs count + 10 + 1 values, so count + 12 is enough for every
            // degree tried. Raising the degree limit above means enlarging this buffer.
            std::vector<int32_t> actual(static_cast<std::size_t>(count + 12));
            // The return value is used as the number of knots written. Trimming to it makes the
            // comparison cover the length as well as the values.
            actual.resize(static_cast<std::size_t>(ClampedKnots(count, degree, actual.data())));
            QVERIFY2(actual == expected,
                     qPrintable(QStringLiteral("%1 points, degree %2").arg(count).arg(degree)));
        }
    }
}

// The generated main creates a QCoreApplication, so the test needs no display. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReferenceModule)
#include "tst_referencemodule.moc"
