// A module that calls every service with the most extreme arguments its types allow: the
// program keeps running, draws only what can be seen, and shows what the contract promises.
#include "debugoutput/tfrmdebugmain.h"
#include "hostile.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <climits>
#include <cstdio>
#include <set>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;
using crv415::test::ModuleRecord;

namespace {

QString Module() {
    return FixtureModule(QStringLiteral("hostile"));
}

// The module's record, cleared, with the radii it leaves behind. The window that loads the
// module later gets this same instance, since the path is the same.
HostileRecord *FreshRecord(int32_t pointRadius, int32_t hitRadius) {
    HostileRecord *record = ModuleRecord<HostileRecord>(Module(), HOSTILE_RECORD_EXPORT);
    *record = HostileRecord{};
    record->finalPointRadius = pointRadius;
    record->finalHitRadius = hitRadius;
    return record;
}

QRgb EntryColour(int entry) {
    return qRgb(HOSTILE_RED(entry), HOSTILE_GREEN(entry), HOSTILE_BLUE(entry));
}

QString Pattern(int length) {
    QString text(length, QChar());
    for (int i = 0; i < length; ++i) {
        text[i] = QLatin1Char(static_cast<char>('a' + i % 26));
    }
    return text;
}

// The three texts the module prints on every call, as the 1024-byte buffer leaves them.
std::set<QString> ExpectedMessages() {
    std::vector<char> conversions(4096);
    std::snprintf(conversions.data(), conversions.size(), HOSTILE_CONVERSIONS,
                  HOSTILE_CONVERSION_ARGUMENTS);
    return {QString::fromLatin1(conversions.data()), Pattern(1023),
            QString(1023, QLatin1Char('0'))};
}

QStringList MessageTexts(const TfrmDebugMain &debug) {
    static const QRegularExpression line(QStringLiteral("^(?:\\[[^\\]]*\\] )?\\d+: (.*)$"));
    QStringList texts;
    const QStringList lines = debug.mmoMessages->toPlainText().split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()) {
            texts.append(match.captured(1));
        }
    }
    return texts;
}

// Every pixel of the box (right and bottom edges excluded) has the colour.
bool Filled(const QImage &image, const QRect &box, QRgb colour) {
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixel(x, y) != colour) {
                qWarning("pixel (%d, %d) is %08x, not %08x", x, y, image.pixel(x, y), colour);
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestHostile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startUpKeepsWhatUserInitLeft();
    void survivesEveryRoutine_data();
    void survivesEveryRoutine();
};

void TestHostile::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

// Before the first repaint: the palette, the caption and the shell range as UserInit left
// them. Drawing from UserInit, outside any repaint, did nothing.
void TestHostile::startUpKeepsWhatUserInitLeft() {
    HostileRecord *record = FreshRecord(3, 3);
    MainWindowFixture w(Module(), false);
    QCOMPARE(record->userInitCalls, 1);
    QCOMPARE(w.capture.messages, QStringList());
    for (int8_t entry = 0; entry < 9; ++entry) {
        QCOMPARE(w->Canvas().palette.GetPaletteEntry(entry),
                 crv415::TColor(HOSTILE_RED(entry) + 256 * HOSTILE_GREEN(entry) +
                                65536 * HOSTILE_BLUE(entry)));
    }
    QCOMPARE(w->Color().rgb(), EntryColour(6));
    QCOMPARE(record->invalidReadsWritten, 0);
    QCOMPARE(record->validReadsWrong, 0);
    // The caption is cut at 1023 characters, as DebugPrint's output is.
    QCOMPARE(w->windowTitle(), Pattern(1023));
    QCOMPARE(w.controls.parameters.lblDisplayedShells0_->text(), QStringLiteral("2147483647"));
    QCOMPARE(w.controls.parameters.lblDisplayedShells1_->text(), QStringLiteral("-2147483648"));
    QCOMPARE(w.controls.parameters.lblDisplayedShellsHalf_->text(), QStringLiteral("-0.5"));
    // Position 50 of 100 lies half-way: -2^31 + 2^31 - 0.5.
    QCOMPARE(w.controls.parameters.lblTShellCount->text(), QStringLiteral("-0.50"));
}

void TestHostile::survivesEveryRoutine_data() {
    QTest::addColumn<int>("pointRadius");
    QTest::addColumn<int>("hitRadius");
    QTest::addColumn<int>("pointsKept");
    // A disc of radius 2^31 around a visible point covers the whole window; with a pick radius
    // that large every press after the first grabs the point instead of adding one.
    QTest::newRow("largest radii cover the window") << INT_MAX << INT_MAX << 1;
    QTest::newRow("smallest radii act as their magnitude") << INT_MIN << INT_MIN << 1;
    QTest::newRow("zero radii draw no disc") << 0 << 0 << 3;
    QTest::newRow("ordinary radii") << 3 << 3 << 3;
}

void TestHostile::survivesEveryRoutine() {
    QFETCH(int, pointRadius);
    QFETCH(int, hitRadius);
    QFETCH(int, pointsKept);
    HostileRecord *record = FreshRecord(pointRadius, hitRadius);
    MainWindowFixture w(Module());
    TfrmDebugMain debug;

    QCOMPARE(w.capture.messages, QStringList());

    const QPoint clicks[] = {{350, 200}, {550, 250}, {700, 330}};
    for (QPoint p : clicks) {
        w.click(p);
    }
    QCOMPARE(w->Points().GetPointCount(), pointsKept);
    QCOMPARE(w->Points().pointRadius, pointRadius);
    QCOMPARE(w->Points().hitRadius, hitRadius);

    const QRgb black = qRgb(0, 0, 0);
    const QRgb line = EntryColour(HOSTILE_LINE_ENTRY);
    const QRgb behind =
        pointRadius == INT_MAX || pointRadius == INT_MIN ? EntryColour(5) : EntryColour(6);
    QImage image;
    for (int algorithm = 0; algorithm < 6; ++algorithm) {
        const int callsBefore = record->drawCalls[algorithm];
        w->Algorithms().Items().at(algorithm)->trigger();
        for (int pass = 0; pass < 3; ++pass) {
            image = w.grabSurface();
        }
        QVERIFY(record->drawCalls[algorithm] >= callsBefore + 3);
        QVERIFY(image.height() > HOSTILE_SEGMENT_ROW + 40);

        QVERIFY(Filled(image, QRect(600, HOSTILE_LINE_ROW, 100, 1), line));
        QVERIFY(Filled(image, QRect(HOSTILE_LINE_COLUMN, 350, 1, 20), line));
        QVERIFY(Filled(image, QRect(HOSTILE_DOT_X - 1, HOSTILE_DOT_Y1 - 1, 2, 2), black));
        QVERIFY(Filled(image, QRect(HOSTILE_DOT_X - 1, HOSTILE_DOT_Y2 - 1, 2, 2), black));
        QVERIFY(
            Filled(image, QRect(HOSTILE_SEGMENT_LEFT + 20, HOSTILE_SEGMENT_ROW, 160, 1), black));
        QVERIFY(Filled(image, QRect(250, 230, 20, 20), behind));

        QCOMPARE(w->windowTitle(), QString());
        const bool reversed = algorithm % 2 == 1;
        QCOMPARE(w.controls.parameters.lblDisplayedShells0_->text(),
                 QString::number(reversed ? INT32_MAX : INT32_MIN));
        QCOMPARE(w.controls.parameters.lblDisplayedShells1_->text(),
                 QString::number(reversed ? INT32_MIN : INT32_MAX));
        QCOMPARE(w.controls.parameters.lblDisplayedShellsHalf_->text(), QStringLiteral("-0.5"));
        // Position 50 of 100 lies half-way either way round: -0.5.
        QCOMPARE(w.controls.parameters.lblTShellCount->text(), QStringLiteral("-0.50"));
    }
    QVERIFY(w.controls.parameters.chkDisplyPolyline->isChecked());

    // Dragged through the 32-bit corners and home again, the point leaves the picture as it
    // was; on the way it is drawn wherever it is.
    const QPoint home = pointsKept == 1 ? clicks[0] : clicks[2];
    w.press(home);
    w.move(QPoint(INT_MAX, INT_MIN));
    w.grabSurface();
    w.move(QPoint(INT_MIN, INT_MAX));
    w.grabSurface();
    w.release(QPoint(INT_MIN, INT_MAX));
    QCOMPARE(w->Points().points.back().X, INT32_MIN);
    QCOMPARE(w->Points().points.back().Y, INT32_MAX);
    w.press(QPoint(INT_MIN, INT_MAX));
    w.move(home);
    w.release(home);
    QCOMPARE(w->Points().points.back().X, home.x());
    QCOMPARE(w->Points().points.back().Y, home.y());
    QCOMPARE(w.grabSurface(), image);

    QCOMPARE(record->invalidReadsWritten, 0);
    QCOMPARE(record->validReadsWrong, 0);
    QCOMPARE(record->missingPoints, 0);
    QCOMPARE(record->decreasingKnots, 0);
    QCOMPARE(record->shortKnots, 0);
    QCOMPARE(record->wideBools, 0);

    // Messages from UserInit and from every repaint, each cut at 1023 characters.
    const std::set<QString> expected = ExpectedMessages();
    const QStringList texts = MessageTexts(debug);
    QCOMPARE(texts.size(), debug.messageCount);
    QVERIFY(texts.size() >= 3 * (1 + 6 * 3));
    QCOMPARE(texts.size() % 3, 0);
    std::set<QString> seen;
    for (const QString &text : texts) {
        QVERIFY2(expected.count(text), qPrintable(text.left(200)));
        seen.insert(text);
    }
    QCOMPARE(seen, expected);
}

QTEST_MAIN(TestHostile)
#include "tst_hostile.moc"
