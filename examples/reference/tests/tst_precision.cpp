// Every point the curve library hands to the module for drawing, held against the same curve
// computed exactly (the interpolating polynomial, in integer arithmetic, or through points on a
// line as that line) or in quadruple precision (the other routines, which are well conditioned,
// so that 113 bits give their reference values to far below a pixel), on the inputs that
// strain double precision most: 65 points, coordinates at the ends of the 32-bit range, points
// that all coincide.
#include "curvemath/bezier.h"
#include "curvemath/bspline.h"
#include "curvemath/construction.h"
#include "curvemath/cubicspline.h"
#include "curvemath/midpoint.h"
#include "curvemath/polynomial.h"

#include "bigint.h"
#include "curvetestsupport.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using curvemath::Vec2;
using namespace curvetest;

namespace {

using Quad = __float128;

struct QuadPoint {
    Quad x = 0;
    Quad y = 0;
};

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// What may separate a drawn vertex from the curve, before it is rounded to a pixel.
constexpr double kTolerance = 0.5;

// The canvas takes 32-bit coordinates and the module clamps into their range, so beyond it
// every value draws the same.
double OnCanvas(double value) {
    return std::clamp<double>(value, kIntMin, kIntMax);
}

double PixelError(Vec2 computed, Vec2 exact) {
    return std::hypot(OnCanvas(computed.x) - OnCanvas(exact.x),
                      OnCanvas(computed.y) - OnCanvas(exact.y));
}

Vec2 ToVec2(QuadPoint p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

QuadPoint Mix(QuadPoint a, QuadPoint b, Quad t) {
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y};
}

std::vector<QuadPoint> ToQuad(const std::vector<Vec2> &points) {
    std::vector<QuadPoint> quad;
    for (const Vec2 p : points) {
        quad.push_back({p.x, p.y});
    }
    return quad;
}

// The parameters at which the module samples a curve over [begin, end] with 100 T values.
std::vector<double> ModuleParameters(double begin, double end) {
    constexpr int kSamples = 100;
    std::vector<double> parameters;
    for (int i = 0; i < kSamples; ++i) {
        const double s = static_cast<double>(i) / (kSamples - 1);
        parameters.push_back((1.0 - s) * begin + s * end);
    }
    return parameters;
}

// Test inputs: integer points, as the host hands them over.
std::vector<Vec2> Line(int count, double x0, double y0, double dx, double dy) {
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({x0 + dx * i, y0 + dy * i});
    }
    return points;
}

// Corners of the 32-bit range in turn, x flipping at every point and y at every other one:
// the largest values the differences of neighbours can take.
std::vector<Vec2> Corners(int count) {
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({static_cast<double>(i % 2 == 0 ? kIntMin : kIntMax),
                          static_cast<double>(i / 2 % 2 == 0 ? kIntMax : kIntMin)});
    }
    return points;
}

std::vector<Vec2> RandomIntegers(int count, unsigned seed, int32_t low, int32_t high) {
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int32_t> coordinate(low, high);
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(engine);
        points.push_back({x, static_cast<double>(coordinate(engine))});
    }
    return points;
}

std::vector<Vec2> Coincident(int count) {
    return std::vector<Vec2>(count, Vec2{kIntMin, kIntMax});
}

// The interpolating polynomial through the integer points[j] at u = j, exactly at u. With
// u = A / 2^s and F_k = A - k 2^s, the Lagrange form over the nodes 0..m is
//   p(u) = sum_j (-1)^(m-j) C(m, j) y_j prod_{k != j} F_k  /  (m! 2^(s m)),
// whose numerator is summed from the right so that every product stays a short times a long
// integer. At most 67 points, so that the binomials fit 64 bits.
Vec2 ExactPolynomial(const std::vector<Vec2> &points, double u) {
    const int m = static_cast<int>(points.size()) - 1;
    std::vector<int64_t> binomial(static_cast<std::size_t>(m) + 1, 0);
    binomial[0] = 1;
    for (int row = 1; row <= m; ++row) {
        for (int j = row; j > 0; --j) {
            binomial[j] += binomial[j - 1];
        }
    }
    int exponent = 0;
    const double fraction = std::frexp(u, &exponent);
    BigInt a(static_cast<int64_t>(std::ldexp(fraction, 53)));
    int s = 53 - exponent;
    if (s < 0) {
        a <<= -s;
        s = 0;
    }
    BigInt x;
    BigInt y;
    BigInt suffix(1);
    for (int j = m; j >= 0; --j) {
        BigInt node(j);
        node <<= s;
        const BigInt factor = a - node;
        const BigInt weight = BigInt((m - j) % 2 == 0 ? binomial[j] : -binomial[j]) * suffix;
        x = x * factor + weight * BigInt(static_cast<int64_t>(points[j].x));
        y = y * factor + weight * BigInt(static_cast<int64_t>(points[j].y));
        suffix *= factor;
    }
    BigInt denominator(1);
    for (int k = 2; k <= m; ++k) {
        denominator *= BigInt(k);
    }
    denominator <<= s * m;
    return {static_cast<double>(Ratio(x, denominator)), static_cast<double>(Ratio(y, denominator))};
}

// The module's parameters over the nodes 0..count-1, and more next to both ends, where the
// polynomial swings most and one rounding unit of u moves it furthest.
std::vector<double> PolynomialParameters(std::size_t count) {
    const double last = static_cast<double>(count - 1);
    std::vector<double> parameters = ModuleParameters(0.0, last);
    for (const int power : {20, 35, 50, 60, 75}) {
        parameters.push_back(std::ldexp(1.0, -power));
    }
    double belowLast = last;
    for (int step = 0; step < 4; ++step) {
        belowLast = std::nextafter(belowLast, 0.0);
        parameters.push_back(belowLast);
    }
    parameters.push_back(0.5);
    parameters.push_back(last - 0.5);
    return parameters;
}

QuadPoint QuadDeCasteljau(std::vector<QuadPoint> row, Quad t) {
    for (std::size_t count = row.size() - 1; count > 0; --count) {
        for (std::size_t i = 0; i < count; ++i) {
            row[i] = Mix(row[i], row[i + 1], t);
        }
    }
    return row[0];
}

// The subdivided polygon: every piece replaced by the control polygons of its two halves.
std::vector<QuadPoint> QuadMidpoint(const std::vector<QuadPoint> &control, int levels) {
    std::vector<QuadPoint> polygon = control;
    const std::size_t n = control.size();
    std::vector<QuadPoint> row(n);
    std::vector<QuadPoint> halves(2 * n - 1);
    const Quad half = 0.5;
    for (int level = 0; level < levels; ++level) {
        std::vector<QuadPoint> next{polygon.front()};
        for (std::size_t start = 0; start + 1 < polygon.size(); start += n - 1) {
            std::copy_n(polygon.begin() + static_cast<std::ptrdiff_t>(start), n, row.begin());
            QuadPoint *r = row.data();
            halves[0] = r[0];
            halves[2 * n - 2] = r[n - 1];
            for (std::size_t size = n - 1; size > 0; --size) {
                for (std::size_t i = 0; i < size; ++i) {
                    r[i] = {half * (r[i].x + r[i + 1].x), half * (r[i].y + r[i + 1].y)};
                }
                halves[n - size] = r[0];
                halves[n + size - 2] = r[size - 1];
            }
            next.insert(next.end(), halves.begin() + 1, halves.end());
        }
        polygon = std::move(next);
    }
    return polygon;
}

// The natural cubic spline through points[i] at u = i, by the same tridiagonal system as the
// library, solved and evaluated in quadruple precision.
QuadPoint QuadSpline(const std::vector<QuadPoint> &p, double u) {
    const std::size_t n = p.size();
    std::vector<QuadPoint> moment(n);
    std::vector<Quad> upper(n, 0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Quad pivot = 4 - upper[i - 1];
        upper[i] = 1 / pivot;
        moment[i].x = (6 * (p[i - 1].x - 2 * p[i].x + p[i + 1].x) - moment[i - 1].x) / pivot;
        moment[i].y = (6 * (p[i - 1].y - 2 * p[i].y + p[i + 1].y) - moment[i - 1].y) / pivot;
    }
    for (std::size_t i = n - 2; i > 0; --i) {
        moment[i].x -= upper[i] * moment[i + 1].x;
        moment[i].y -= upper[i] * moment[i + 1].y;
    }
    const std::size_t i = std::min(static_cast<std::size_t>(u), n - 2);
    const Quad s = Quad(u) - Quad(static_cast<double>(i));
    const Quad r = 1 - s;
    const Quad left = (r * r * r - r) / 6;
    const Quad right = (s * s * s - s) / 6;
    return {r * p[i].x + s * p[i + 1].x + left * moment[i].x + right * moment[i + 1].x,
            r * p[i].y + s * p[i + 1].y + left * moment[i].y + right * moment[i + 1].y};
}

// De Boor's triangle in quadruple precision over the span that holds u: the last non-empty
// span that starts at or before u.
std::vector<std::vector<QuadPoint>> QuadDeBoor(const std::vector<QuadPoint> &control,
                                               const std::vector<int32_t> &knots, int degree,
                                               double u) {
    const std::size_t d = static_cast<std::size_t>(degree);
    std::size_t k = d;
    for (std::size_t j = d; j < control.size(); ++j) {
        if (knots[j] < knots[j + 1] && knots[j] <= u) {
            k = j;
        }
    }
    std::vector<std::vector<QuadPoint>> levels{
        {control.begin() + static_cast<std::ptrdiff_t>(k - d),
         control.begin() + static_cast<std::ptrdiff_t>(k + 1)}};
    for (std::size_t level = 1; level <= d; ++level) {
        std::vector<QuadPoint> next;
        for (std::size_t i = 0; i + level <= d; ++i) {
            const std::size_t j = k - d + level + i;
            const Quad alpha =
                (Quad(u) - knots[j]) / (Quad(knots[j + d + 1 - level]) - Quad(knots[j]));
            next.push_back(Mix(levels.back()[i], levels.back()[i + 1], alpha));
        }
        levels.push_back(std::move(next));
    }
    return levels;
}

QByteArray Where(const char *what, double parameter, Vec2 computed, Vec2 exact) {
    return QByteArray(what) + " at " + QByteArray::number(parameter, 'g', 17) + ": " +
           Mismatch(computed, exact) + ", " +
           QByteArray::number(PixelError(computed, exact), 'g', 3) + " px";
}

// Bezier control polygons of 65 points that strain double precision.
void AddBezierRows() {
    QTest::addColumn<std::vector<Vec2>>("control");

    QTest::newRow("65 points alternating between the corners of the 32-bit range") << Corners(65);
    QTest::newRow("65 random points anywhere in the 32-bit range")
        << RandomIntegers(65, 5, kIntMin, kIntMax);
    QTest::newRow("65 random points in the window") << RandomIntegers(65, 6, 0, 1200);
    QTest::newRow("65 equally spaced points on a line") << Line(65, 200, 100, 10, 5);
    QTest::newRow("65 points in one far corner") << Coincident(65);
}

} // namespace

class TestPrecision : public QObject {
    Q_OBJECT

private slots:
    void polynomialOnALine_data();
    void polynomialOnALine();
    void polynomialIsExact_data();
    void polynomialIsExact();
    void bezierRoutines_data();
    void bezierRoutines();
    void midpointSubdivision_data();
    void midpointSubdivision();
    void cubicSpline_data();
    void cubicSpline();
    void bspline_data();
    void bspline();
};

void TestPrecision::polynomialOnALine_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<Vec2>("origin");
    QTest::addColumn<Vec2>("step");

    for (int count = 2; count <= 65; ++count) {
        QTest::addRow("%d equally spaced points on a line", count)
            << count << Vec2{200, 100} << Vec2{10, 5};
    }
    // The steepest line the 32-bit range holds at 65 points, from one corner to the other.
    QTest::newRow("65 points on a line across the whole 32-bit range")
        << 65 << Vec2{kIntMin, kIntMax} << Vec2{67108863, -67108863};
}

void TestPrecision::polynomialOnALine() {
    QFETCH(int, count);
    QFETCH(Vec2, origin);
    QFETCH(Vec2, step);

    // The polynomial through equally spaced points on a line is that line, whose value
    // origin + step u quadruple precision holds without rounding.
    const std::vector<Vec2> points = Line(count, origin.x, origin.y, step.x, step.y);
    curvemath::InterpolatingPolynomial polynomial;
    polynomial.Fit(points);
    for (const double u : PolynomialParameters(points.size())) {
        const Vec2 computed = polynomial.At(u);
        const Vec2 exact = ToVec2({origin.x + Quad(step.x) * u, origin.y + Quad(step.y) * u});
        QVERIFY2(PixelError(computed, exact) <= kTolerance,
                 Where("polynomial", u, computed, exact));
    }
}

void TestPrecision::polynomialIsExact_data() {
    QTest::addColumn<std::vector<Vec2>>("points");

    QTest::newRow("65 equally spaced points on a line") << Line(65, 200, 100, 10, 5);
    for (const int count : {20, 40, 58, 62, 64, 65}) {
        QTest::addRow("%d points alternating between the corners of the 32-bit range", count)
            << Corners(count);
    }
    QTest::newRow("65 points zigzagging 800 pixels") << [] {
        std::vector<Vec2> points;
        for (int i = 0; i < 65; ++i) {
            points.push_back({200.0 + 10 * i, i % 2 == 0 ? 200.0 : 1000.0});
        }
        return points;
    }();
    QTest::newRow("65 random points anywhere in the 32-bit range")
        << RandomIntegers(65, 1, kIntMin, kIntMax);
    QTest::newRow("65 random points in the window") << RandomIntegers(65, 2, 0, 1200);
    QTest::newRow("65 points in one far corner") << Coincident(65);
}

void TestPrecision::polynomialIsExact() {
    QFETCH(std::vector<Vec2>, points);

    curvemath::InterpolatingPolynomial polynomial;
    polynomial.Fit(points);
    for (const double u : PolynomialParameters(points.size())) {
        const Vec2 computed = polynomial.At(u);
        const Vec2 exact = ExactPolynomial(points, u);
        QVERIFY2(PixelError(computed, exact) <= kTolerance,
                 Where("polynomial", u, computed, exact));
    }
}

void TestPrecision::bezierRoutines_data() {
    AddBezierRows();
}

void TestPrecision::bezierRoutines() {
    QFETCH(std::vector<Vec2>, control);

    const std::vector<QuadPoint> quad = ToQuad(control);
    std::vector<Vec2> work;
    for (const double t : ModuleParameters(0.0, 1.0)) {
        const Vec2 exact = ToVec2(QuadDeCasteljau(quad, t));
        const Vec2 deCasteljau = *curvemath::DeCasteljauPoint(control, t, work);
        QVERIFY2(PixelError(deCasteljau, exact) <= kTolerance,
                 Where("de Casteljau", t, deCasteljau, exact));
        const Vec2 bernstein = *curvemath::BernsteinPoint(control, t);
        QVERIFY2(PixelError(bernstein, exact) <= kTolerance,
                 Where("Bernstein", t, bernstein, exact));
    }
    // The shells: every level of de Casteljau's construction, at both ends and inside.
    curvemath::Construction construction;
    for (const double t : {0.0, 0.37, 0.5, 0.99, 1.0}) {
        curvemath::DeCasteljauConstruction(control, t, construction);
        std::vector<QuadPoint> row = quad;
        for (std::size_t level = 0; level < control.size(); ++level) {
            const auto computed = construction.Level(level);
            QCOMPARE(computed.size(), row.size());
            for (std::size_t i = 0; i < row.size(); ++i) {
                QVERIFY2(PixelError(computed[i], ToVec2(row[i])) <= kTolerance,
                         Where("shell", t, computed[i], ToVec2(row[i])));
            }
            for (std::size_t i = 0; i + 1 < row.size(); ++i) {
                row[i] = Mix(row[i], row[i + 1], t);
            }
            row.pop_back();
        }
    }
}

void TestPrecision::midpointSubdivision_data() {
    QTest::addColumn<std::vector<Vec2>>("control");

    // Halving loses bits in proportion to the coordinates, so only the largest are tried.
    QTest::newRow("65 points alternating between the corners of the 32-bit range") << Corners(65);
    QTest::newRow("65 random points anywhere in the 32-bit range")
        << RandomIntegers(65, 5, kIntMin, kIntMax);
}

void TestPrecision::midpointSubdivision() {
    QFETCH(std::vector<Vec2>, control);

    // The most rounds the host's slider asks for.
    constexpr int kLevels = 10;
    std::vector<Vec2> polygon;
    std::vector<Vec2> work;
    curvemath::MidpointSubdivision(control, kLevels, polygon, work);
    const std::vector<QuadPoint> exact = QuadMidpoint(ToQuad(control), kLevels);
    QCOMPARE(polygon.size(), exact.size());
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        QVERIFY2(PixelError(polygon[i], ToVec2(exact[i])) <= kTolerance,
                 Where("vertex", static_cast<double>(i), polygon[i], ToVec2(exact[i])));
    }
}

void TestPrecision::cubicSpline_data() {
    AddBezierRows();
}

void TestPrecision::cubicSpline() {
    QFETCH(std::vector<Vec2>, control);

    curvemath::NaturalCubicSpline spline;
    spline.Fit(control);
    const std::vector<QuadPoint> quad = ToQuad(control);
    for (const double u : ModuleParameters(0.0, static_cast<double>(control.size() - 1))) {
        const Vec2 computed = spline.At(u);
        const Vec2 exact = ToVec2(QuadSpline(quad, u));
        QVERIFY2(PixelError(computed, exact) <= kTolerance, Where("spline", u, computed, exact));
    }
}

void TestPrecision::bspline_data() {
    QTest::addColumn<std::vector<Vec2>>("control");
    QTest::addColumn<int>("degree");
    QTest::addColumn<std::vector<int32_t>>("knots");

    const std::vector<Vec2> corners = Corners(65);
    const std::vector<Vec2> far = RandomIntegers(65, 9, kIntMin, kIntMax);
    for (const int degree : {1, 3, 10}) {
        const std::size_t knotCount = 65 + static_cast<std::size_t>(degree) + 1;
        std::vector<int32_t> uniform(knotCount);
        std::vector<int32_t> spread(knotCount);
        std::vector<int32_t> clamped;
        curvemath::ClampedKnots(65, degree, clamped);
        // Knots spread over the whole 32-bit range, and knots in two clusters far apart, every
        // value repeated as often as the curve stays continuous.
        const int64_t step = (int64_t{kIntMax} - kIntMin) / static_cast<int64_t>(knotCount - 1);
        std::vector<int32_t> clustered;
        for (std::size_t i = 0; i < knotCount; ++i) {
            uniform[i] = static_cast<int32_t>(i);
            spread[i] = static_cast<int32_t>(kIntMin + step * static_cast<int64_t>(i));
            const int32_t value = static_cast<int32_t>(i / static_cast<std::size_t>(degree));
            clustered.push_back((value % 2 == 0 ? kIntMin / 3 : kIntMax / 3) + value);
        }
        std::sort(clustered.begin(), clustered.end());
        QTest::addRow("degree %d, uniform knots, corner points", degree)
            << corners << degree << uniform;
        QTest::addRow("degree %d, clamped knots, corner points", degree)
            << corners << degree << clamped;
        QTest::addRow("degree %d, knots across the 32-bit range, far points", degree)
            << far << degree << spread;
        QTest::addRow("degree %d, clustered repeated knots, corner points", degree)
            << corners << degree << clustered;
        QTest::addRow("degree %d, clamped knots, coincident points", degree)
            << Coincident(65) << degree << clamped;
    }
}

void TestPrecision::bspline() {
    QFETCH(std::vector<Vec2>, control);
    QFETCH(int, degree);
    QFETCH(std::vector<int32_t>, knots);

    curvemath::BSpline spline;
    QVERIFY(spline.Assign(control, knots, degree));
    const std::vector<QuadPoint> quad = ToQuad(control);
    curvemath::Construction construction;
    for (const double u : ModuleParameters(spline.DomainBegin(), spline.DomainEnd())) {
        const auto exact = QuadDeBoor(quad, knots, degree, u);
        const Vec2 point = ToVec2(exact.back().front());
        const Vec2 computed = spline.At(u);
        QVERIFY2(PixelError(computed, point) <= kTolerance, Where("B-spline", u, computed, point));
        spline.DeBoorConstruction(u, construction);
        QCOMPARE(construction.LevelCount(), exact.size());
        for (std::size_t level = 0; level < exact.size(); ++level) {
            for (std::size_t i = 0; i < exact[level].size(); ++i) {
                const Vec2 shell = construction.Level(level)[i];
                QVERIFY2(PixelError(shell, ToVec2(exact[level][i])) <= kTolerance,
                         Where("shell", u, shell, ToVec2(exact[level][i])));
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestPrecision)
#include "tst_precision.moc"
