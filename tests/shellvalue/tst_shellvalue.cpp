/*
 * Pins down, to the last digit, the text that the shell's number formatting functions produce.
 * Each data function fills a table, and Qt Test runs the function of the same name once per row,
 * which fetches the columns by name and compares the text exactly. These table-driven tests pass
 * their locale explicitly. The last test changes the process-wide default locale instead, which
 * the set-up and clean-up slots keep at C for the others.
 */
#include "core/shellvalue.h"

#include <QLocale>
#include <QTest>

#include <cstdint>
#include <limits>

using namespace crv415;

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// The C locale leaves out group separators by default, so only rows using the other two locales
// can show that the code suppresses them.
const QLocale kC(QLocale::C);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class TestShellValue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shellValueText_data();
    void shellValueText();
    void formatShellValue_data();
    void formatShellValue();
    void midpointText_data();
    void midpointText();
    void generalNumber_data();
    void generalNumber();
    void defaultLocaleIsUsed();
};

void TestShellValue::initTestCase() {
    QLocale::setDefault(kC);
}

void TestShellValue::cleanup() {
    // Runs after every data row and every plain test, even when a QCOMPARE has failed and returned
    // early, so a changed default cannot leak into the next test.
    QLocale::setDefault(kC);
}

void TestShellValue::shellValueText_data() {
    QTest::addColumn<int32_t>("position");
    QTest::addColumn<int32_t>("maximum");
    QTest::addColumn<int32_t>("low");
    QTest::addColumn<int32_t>("high");
    QTest::addColumn<QString>("expected");

    QTest::newRow("50 of 100 over (0,1) is 0.50") << 50 << 100 << 0 << 1 << "0.50";
    // Binary floating point holds 0.125 exactly, so this is a true tie; rounding half to even
    // would give 0.12.
    QTest::newRow("5 of 40 is exactly 0.125, rounded away from zero")
        << 5 << 40 << 0 << 1 << "0.13";
    QTest::newRow("5 of 18 is 0.2777..., rounded up") << 5 << 18 << 0 << 1 << "0.28";
    QTest::newRow("25 of 100 over (3,7) is 4.00") << 25 << 100 << 3 << 7 << "4.00";
    QTest::newRow("50 of 100 over (2,5) is 3.50") << 50 << 100 << 2 << 5 << "3.50";
    QTest::newRow("reversed (5,2): 10 of 20 is 3.50") << 10 << 20 << 5 << 2 << "3.50";
    QTest::newRow("reversed (5,2): 20 of 20 reaches high 2.00") << 20 << 20 << 5 << 2 << "2.00";
    QTest::newRow("reversed (5,2): 0 of 20 is low 5.00") << 0 << 20 << 5 << 2 << "5.00";
    QTest::newRow("30 of 30 over (0,1) is 1.00") << 30 << 30 << 0 << 1 << "1.00";
    // A maximum of 0 would divide by zero; counted as 1 it gives 0 / 1, so the result is low
    // whatever high is.
    QTest::newRow("maximum 0 counts as 1: low of (0,1)") << 0 << 0 << 0 << 1 << "0.00";
    QTest::newRow("maximum 0 counts as 1: low of (3,7)") << 0 << 0 << 3 << 7 << "3.00";
    QTest::newRow("maximum 0 counts as 1: negative low") << 0 << 0 << -4 << 9 << "-4.00";
    QTest::newRow("negative: 1 of 8 over (-1,0) is -0.875, away from zero")
        << 1 << 8 << -1 << 0 << "-0.88";
    // The float nearest -0.975 is about -0.97500002, already past the tie, so -0.98 does not
    // depend on the tie rule.
    QTest::newRow("negative: 1 of 40 over (-1,0) is the float just beyond -0.975")
        << 1 << 40 << -1 << 0 << "-0.98";
    QTest::newRow("negative: 50 of 100 over (-3,-1) is -2.00") << 50 << 100 << -3 << -1 << "-2.00";
    // The span 4294967295 does not fit in int32_t, and float would round it to 4294967296 and give
    // 0.00. The exact sum is -2147483648 + 2147483647.5 = -0.5.
    QTest::newRow("widest range does not wrap: middle is -0.50")
        << 50 << 100 << kIntMin << kIntMax << "-0.50";
    QTest::newRow("widest range does not wrap: top end keeps its sign")
        << 100 << 100 << kIntMin << kIntMax << "2147484000.00";
    QTest::newRow("widest range reversed does not wrap: 1 of 4 stays positive")
        << 1 << 4 << kIntMax << kIntMin << "1073742000.00";
    QTest::newRow("nine integer digits round at the seventh significant digit")
        << 1 << 1 << 0 << 123456789 << "123456800.00";
}

void TestShellValue::shellValueText() {
    QFETCH(int32_t, position);
    QFETCH(int32_t, maximum);
    QFETCH(int32_t, low);
    QFETCH(int32_t, high);
    QFETCH(QString, expected);

    QCOMPARE(FormatShellValue(ShellValue(position, maximum, low, high), kC), expected);
}

void TestShellValue::formatShellValue_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const float inf = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();

    // This float is about 0.284999996. Rounding first to seven significant digits would give
    // 0.2850000 and then 0.29, so the value must be rounded only once, at whichever of the two
    // places comes first.
    QTest::newRow("float nearest 0.285 lies below the tie") << 0.285f << kC << "0.28";
    QTest::newRow("float nearest 0.995 lies above the tie and carries") << 0.995f << kC << "1.00";
    QTest::newRow("exact tie 0.125 rounds away from zero") << 0.125f << kC << "0.13";
    QTest::newRow("exact tie -0.125 rounds away from zero") << -0.125f << kC << "-0.13";
    QTest::newRow("negative rounding to zero has no minus") << -0.004f << kC << "0.00";
    // The float nearest -0.005 is about -0.00499999989, short of the tie.
    QTest::newRow("float nearest -0.005 rounds to zero without minus") << -0.005f << kC << "0.00";
    QTest::newRow("negative zero has no minus") << -0.0f << kC << "0.00";
    QTest::newRow("smallest subnormal is 0.00")
        << std::numeric_limits<float>::denorm_min() << kC << "0.00";
    // With six integer digits the seventh significant digit is the first decimal; the exact tie
    // there rounds away from zero to .3, and a 0 fills the second decimal.
    QTest::newRow("seventh significant digit comes before the second decimal")
        << 654321.25f << kC << "654321.30";
    QTest::newRow("seventh significant digit carries through the integer part")
        << 1999999.75f << kC << "2000000.00";
    QTest::newRow("second-decimal carry adds an integer digit")
        << 9999.998046875f << kC << "10000.00";
    QTest::newRow("places past the seventh significant digit print as zeros")
        << 123456789.0f << kC << "123456800.00";
    QTest::newRow("largest float") << largest << kC << "340282300000000000000000000000000000000.00";
    QTest::newRow("lowest float") << -largest << kC
                                  << "-340282300000000000000000000000000000000.00";
    QTest::newRow("German uses a decimal comma") << 3.5f << kGerman << "3,50";
    QTest::newRow("German negative rounds away from zero") << -0.125f << kGerman << "-0,13";
    // 1234567 has exactly seven digits, so nothing is rounded away and the row tests grouping
    // alone.
    QTest::newRow("German has no group separators") << 1234567.0f << kGerman << "1234567,00";
    QTest::newRow("US English has no group separators") << 1234567.0f << kUs << "1234567.00";
    QTest::newRow("infinity is harmless") << inf << kC << "inf";
    QTest::newRow("negative infinity is harmless") << -inf << kC << "-inf";
    QTest::newRow("NaN is harmless") << std::numeric_limits<float>::quiet_NaN() << kC << "nan";
}

void TestShellValue::formatShellValue() {
    QFETCH(float, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    QCOMPARE(FormatShellValue(value, locale), expected);
}

void TestShellValue::midpointText_data() {
    QTest::addColumn<int32_t>("low");
    QTest::addColumn<int32_t>("high");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // The midpoint is half the sum of the ends, so a decimal appears only when that sum is odd: 0
    // + 1 gives 0.5, 0 + 10 gives plain 5.
    QTest::newRow("(0,1) is 0.5") << 0 << 1 << kC << "0.5";
    QTest::newRow("(2,5) is 3.5") << 2 << 5 << kC << "3.5";
    QTest::newRow("reversed (5,2) is 3.5") << 5 << 2 << kC << "3.5";
    QTest::newRow("(0,10) is 5 without decimals") << 0 << 10 << kC << "5";
    QTest::newRow("(-1,0) is -0.5") << -1 << 0 << kC << "-0.5";
    QTest::newRow("(-3,3) is 0 without minus") << -3 << 3 << kC << "0";
    QTest::newRow("German (2,5) is 3,5") << 2 << 5 << kGerman << "3,5";
    QTest::newRow("largest ends do not overflow the sum")
        << kIntMax << kIntMax << kC << "2147483647";
    QTest::newRow("lowest ends do not overflow the sum")
        << kIntMin << kIntMin << kC << "-2147483648";
    QTest::newRow("widest range is -0.5") << kIntMin << kIntMax << kC << "-0.5";
    // Half of 4000000001 needs eleven digits, more than float or the seven-digit limit of
    // FormatShellValue would keep.
    QTest::newRow("US English has no group separators")
        << 2000000000 << 2000000001 << kUs << "2000000000.5";
}

void TestShellValue::midpointText() {
    QFETCH(int32_t, low);
    QFETCH(int32_t, high);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    QCOMPARE(ShellRangeMidpointText(low, high, locale), expected);
}

void TestShellValue::generalNumber_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // Printed with 17 significant digits this double would read 0.10000000000000001; 15 digits
    // hide the difference.
    QTest::newRow("0.1 shows no binary noise") << 0.1 << kC << "0.1";
    QTest::newRow("one third stops at 15 significant digits")
        << 1.0 / 3.0 << kC << "0.333333333333333";
    QTest::newRow("two thirds rounds the 15th digit") << 2.0 / 3.0 << kC << "0.666666666666667";
    QTest::newRow("trailing zeros are dropped") << 2.50 << kC << "2.5";
    QTest::newRow("negative zero is 0") << -0.0 << kC << "0";
    QTest::newRow("German one third") << 1.0 / 3.0 << kGerman << "0,333333333333333";
    QTest::newRow("German has no group separators") << 1234567.25 << kGerman << "1234567,25";
}

void TestShellValue::generalNumber() {
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    QCOMPARE(FormatGeneralNumber(value, locale), expected);
}

void TestShellValue::defaultLocaleIsUsed() {
    // The calls below leave the locale out, so they must look up the default when called; one
    // remembered from initTestCase would print 0.50.
    QLocale::setDefault(kGerman);

    QCOMPARE(FormatShellValue(0.5f), QStringLiteral("0,50"));
    QCOMPARE(FormatGeneralNumber(0.5), QStringLiteral("0,5"));
    QCOMPARE(ShellRangeMidpointText(2, 5), QStringLiteral("3,5"));
}

// This main creates only a QCoreApplication, so no display is needed. The moc include has to
// follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TestShellValue)
#include "tst_shellvalue.moc"
