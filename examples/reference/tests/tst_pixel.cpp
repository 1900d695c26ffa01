/*
 * Checks the conversion of a double to a 32-bit pixel coordinate with one table of values: it
 * rounds to the nearest integer, limits the result to the int32_t range and turns NaN into 0.
 */
#include "curvemath/pixel.h"

#include <QTest>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

} // namespace

class TestPixel : public QObject {
    Q_OBJECT

private slots:
    void toPixel_data();
    void toPixel();
};

// Converting a double beyond the int32_t range is undefined in C++, so the rows cover both sides
// of each limit as well as the infinities.
void TestPixel::toPixel_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int32_t>("expected");

    QTest::newRow("whole number") << 250.0 << 250;
    QTest::newRow("below a half rounds down") << 2.4999 << 2;
    QTest::newRow("a half rounds away from zero") << 2.5 << 3;
    // Together with 2.5 this fixes the rounding rule: floor(x + 0.5) would give -2 here, and
    // rounding halves to even would give 2 for 2.5.
    QTest::newRow("a negative half rounds away from zero") << -2.5 << -3;
    QTest::newRow("largest value that rounds into range") << 2147483646.4 << 2147483646;
    QTest::newRow("rounds up to the maximum") << 2147483646.6 << kIntMax;
    QTest::newRow("just beyond the maximum") << 2147483647.4 << kIntMax;
    QTest::newRow("just beyond the minimum") << -2147483648.4 << kIntMin;
    QTest::newRow("far beyond the maximum") << 1e300 << kIntMax;
    QTest::newRow("far beyond the minimum") << -1e300 << kIntMin;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << kIntMax;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << kIntMin;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestPixel::toPixel() {
    QFETCH(double, value);
    QFETCH(int32_t, expected);

    QCOMPARE(curvemath::ToPixel(value), expected);
}

QTEST_APPLESS_MAIN(TestPixel)
#include "tst_pixel.moc"
