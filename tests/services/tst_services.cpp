// The host service table as a module written in C uses it: the conformance
// module calls every service from UserInit and from its drawing routine and
// records what it saw, which is held against the window and its picture.
#include "conformance.h"
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"
#include "usercode/hostservices.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

using crv415::test::FixtureModule;
using crv415::test::Footprint;
using crv415::test::kBlack;
using crv415::test::kBlue;
using crv415::test::kRed;
using crv415::test::MainWindowFixture;
using crv415::test::ModuleRecord;

namespace {

QString Module() {
    return FixtureModule(QStringLiteral("conformance"));
}

// The module's record, cleared. The window that loads the module later gets
// this same instance, since the path is the same.
ConformanceRecord *FreshRecord() {
    // Clear the record before building a MainWindowFixture: the window's start already runs
    // UserInit and DrawNLI, which write to it. Clearing sets the counts to 0 and drops any action
    // an earlier test left pending, so a choice meant for UserInit has to be made after this call
    // and before the window exists.
    ConformanceRecord *record =
        ModuleRecord<ConformanceRecord>(Module(), CONFORMANCE_RECORD_EXPORT);
    *record = ConformanceRecord{};
    return record;
}

// Runs the module's drawing routine once more, inside a repaint.
void Repaint(MainWindowFixture &w) {
    // QWidget::repaint paints before it returns, so atDraw and the results of a chosen action can
    // be read on the next line. With update() the drawing would wait for the event loop and the
    // record would still hold the previous call.
    w.surface()->repaint();
}

// Lets repaints that were requested but not yet run happen.
void Settle() {
    // qWait runs the event loop for 100 ms, which delivers paint events queued by update(). Tests
    // that count drawing calls use it on both sides of the measured step, so a late repaint is not
    // charged to the wrong side.
    QTest::qWait(100);
}

// Widening the bytes to int lets QCOMPARE print them as numbers on a mismatch. The reference to an
// array of exactly three keeps a pointer or an array of another length from being passed by
// mistake.
QList<int> Bytes(const uint8_t (&rgb)[3]) {
    return {rgb[0], rgb[1], rgb[2]};
}

// A TColor holds red in its low byte, green in the next and blue in the third, so 0x00332211
// becomes {0x11, 0x22, 0x33}, the same order as the module's byte triples.
QList<int> EntryBytes(const TfrmCRV415 &window, int8_t index) {
    const crv415::TColor c = window.Canvas().palette.GetPaletteEntry(index);
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// In the order of Bytes(), red first. Finding these three values after a GetPaletteColor call
// shows that the service wrote none of its outputs.
const QList<int> kSentinels{CONFORMANCE_SENTINEL_RED, CONFORMANCE_SENTINEL_GREEN,
                            CONFORMANCE_SENTINEL_BLUE};

// The Debug Output window's messages by number, without their time stamps.
std::map<int, QString> Messages(const TfrmDebugMain &debug) {
    // The bracketed time stamp is optional, then come the number, a colon and the text, so a line
    // ending in "2: value 4" is stored as key 2 with "value 4". Lines of another shape are
    // skipped, and if a number occurred twice the later text would replace the earlier.
    static const QRegularExpression line(QStringLiteral("^(?:\\[[^\\]]*\\] )?(\\d+): (.*)$"));
    std::map<int, QString> messages;
    const QStringList lines = debug.mmoMessages->toPlainText().split(QLatin1Char('\n'));
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()) {
            messages[match.captured(1).toInt()] = match.captured(2);
        }
    }
    return messages;
}

// Messages kept by earlier windows' UserInit go to this window and are gone.
void DropKeptMessages() {
    // Call this before building the window under test. Called afterwards, it would also take the
    // message that the new window's UserInit has just printed, and the message numbers the tests
    // expect would be off by one.
    TfrmDebugMain drain;
}

// Reads the copies made during the service call, not shot.points, because the host's list may have
// changed since. At most CONFORMANCE_POINTS points were copied, so a longer list comes back
// shortened and pointCount has to be compared separately.
std::vector<QPoint> Copied(const ConformanceSnapshot &shot) {
    std::vector<QPoint> points;
    for (int i = 0; i < shot.pointCount && i < CONFORMANCE_POINTS; ++i) {
        points.emplace_back(shot.firstPoints[i].X, shot.firstPoints[i].Y);
    }
    return points;
}

// The module keeps at most CONFORMANCE_KNOTS values, so the count is capped to stay inside the
// array. An expected list of more than 16 knots could not be matched through this helper.
QList<int> Copied(const int32_t *values, int count) {
    return QList<int>(values, values + std::min(count, CONFORMANCE_KNOTS));
}

} // namespace

// Qt Test runs these slots in the order declared, initTestCase first, and repeats a test for each
// row of the slot with the same name plus _data. Tests that read the module's record clear it,
// build a window, optionally choose an action, force a repaint and then compare. The record is
// shared by all windows of the process, so that order matters.
class TestServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void userInitSeesTheStartState();
    void userInitMessageWaitsForDebugWindow();
    void readersFollowTheControls_data();
    void readersFollowTheControls();
    void pointsAreTheHostsList();
    void dragSeenByTheRoutine();
    void knotsLengthenedOnRequest_data();
    void knotsLengthenedOnRequest();
    void paletteIndex_data();
    void paletteIndex();
    void polylineCounts();
    void settersFromEitherCaller_data();
    void settersFromEitherCaller();
    void pointRadius_data();
    void pointRadius();
    void hitRadius_data();
    void hitRadius();
    void debugPrintFormatsAndCuts();
    void captionIsACopyAndNullEmpties();
    void captionShowsTheTextExactly_data();
    void captionShowsTheTextExactly();
    void captionIsCutBeforeItIsRead();
    void setDisplayPolyline_data();
    void setDisplayPolyline();
    void setShellRange_data();
    void setShellRange();
};

// The label tests expect a decimal point, as in "3.50". Setting the C locale before any window is
// created keeps the default QLocale from following the machine's settings, where the separator may
// be a comma.
void TestServices::initTestCase() {
    QLocale::setDefault(QLocale::c());
}

// UserInit gets the host's one table and reads the window as created; its
// drawing calls, made outside a repaint, return without drawing.
void TestServices::userInitSeesTheStartState() {
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    QCOMPARE(record->userInitCalls, 1);
    QVERIFY(record->services);
    // Building the fixture has already painted the window at least once, so atDraw is filled in
    // too. The start state is therefore read from atInit, which later drawing calls leave alone.
    QVERIFY(record->drawCalls > 0);

    const ConformanceSnapshot &s = record->atInit;
    // An empty point list is reported as a null pointer with count 0, so a module has to look at
    // the count before it reads through the pointer.
    QCOMPARE(s.points, nullptr);
    QCOMPARE(s.pointCount, 0);
    QCOMPARE(s.tCount, 100);
    QCOMPARE(s.kCount, 5);
    QCOMPARE(s.degree, 3);
    QCOMPARE(s.tShell, 50);
    QCOMPARE(int(s.displayShells), 1);
    QCOMPARE(int(s.displayPolyline), 1);
    QCOMPARE(int(s.epContinuity), 0);
    QCOMPARE(int(s.dragging), 0);
    QCOMPARE(s.draggedIndex, -1);
    // Four knots match points + degree + 1 with no points and degree 3: 0 + 3 + 1 = 4.
    QCOMPARE(s.knotCount, 4);
    QCOMPARE(Copied(s.firstKnots, s.knotCount), (QList<int>{0, 1, 2, 3}));
    QVERIFY(s.knots);

    QCOMPARE(Bytes(s.palette[1]), (QList<int>{0, 0, 255}));
    QCOMPARE(Bytes(s.palette[2]), (QList<int>{255, 0, 0}));
    // The bytes seen by UserInit are held against the palette as it is now. This works because the
    // cleared record has no action pending, so the module was not told to write an entry in
    // between.
    for (int8_t i = 0; i < 9; ++i) {
        QCOMPARE(Bytes(s.palette[i]), EntryBytes(*w.window, i));
    }
    // UserInit overwrites its buffer after setting the caption, so the right title here also shows
    // that the text was copied during the call.
    QCOMPARE(w->windowTitle(), QStringLiteral(CONFORMANCE_CAPTION));
}

// Printed before the Debug Output window exists, the message is kept and is
// the window's first line once the program creates it.
void TestServices::userInitMessageWaitsForDebugWindow() {
    DropKeptMessages();
    FreshRecord();
    MainWindowFixture w(Module());
    // With no Debug Output window in the program yet, the message has to be kept. The window
    // created on the next line collects it and numbers it 1.
    QVERIFY(!frmDebugMain);
    TfrmDebugMain debug;
    QCOMPARE(debug.messageCount, 1);
    // The expected text is built from the module's own format and argument, giving "conformance
    // UserInit 23".
    const std::map<int, QString> expected{
        {1, QStringLiteral(CONFORMANCE_INIT_FORMAT)
                .replace(QStringLiteral("%d"), QString::number(CONFORMANCE_INIT_ARGUMENT))}};
    QCOMPARE(Messages(debug), expected);
}

void TestServices::readersFollowTheControls_data() {
    QTest::addColumn<int>("tCount");
    QTest::addColumn<int>("tShell");
    QTest::addColumn<int>("kCount");
    QTest::addColumn<int>("degree");
    QTest::addColumn<bool>("displayShells");
    QTest::addColumn<bool>("epContinuity");
    QTest::addColumn<bool>("displayPolyline");
    // This row sets the controls to the values they already have, so it also covers the case where
    // no control reports a change.
    QTest::newRow("start values") << 100 << 50 << 5 << 3 << true << false << true;
    QTest::newRow("every control moved") << 30 << 12 << 7 << 10 << false << true << false;
    // QSlider clamps values outside its range, so numbers in these rows have to lie within the
    // sliders' ranges; otherwise the service would return the clamped value and the comparison
    // would fail.
    QTest::newRow("lowest positions") << 1 << 0 << 1 << 1 << false << false << false;
}

// Bool results must be exactly the byte 0 or 1.
void TestServices::readersFollowTheControls() {
    QFETCH(int, tCount);
    QFETCH(int, tShell);
    QFETCH(int, kCount);
    QFETCH(int, degree);
    QFETCH(bool, displayShells);
    QFETCH(bool, epContinuity);
    QFETCH(bool, displayPolyline);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.controls.parameters.sliderTCount->setValue(tCount);
    w.controls.parameters.sliderTShell->setValue(tShell);
    w.controls.parameters.sliderKCount->setValue(kCount);
    w.controls.parameters.sliderDegree->setValue(degree);
    w.controls.parameters.chkDisplayShells->setChecked(displayShells);
    w.controls.parameters.chkEPContinuity->setChecked(epContinuity);
    w.controls.parameters.chkDisplyPolyline->setChecked(displayPolyline);
    // atDraw is overwritten by each drawing call. Repainting after the last control is set makes
    // the snapshot show all seven settings together and not a state from halfway through.
    Repaint(w);
    const ConformanceSnapshot &s = record->atDraw;
    QCOMPARE(s.tCount, tCount);
    QCOMPARE(s.tShell, tShell);
    QCOMPARE(s.kCount, kCount);
    QCOMPARE(s.degree, degree);
    // The snapshot keeps the raw byte, and comparing it as an int is what makes the check strict:
    // a service returning 2 or 0xFF for true would pass a bool comparison but fails against 1.
    QCOMPARE(int(s.displayShells), int(displayShells));
    QCOMPARE(int(s.epContinuity), int(epContinuity));
    QCOMPARE(int(s.displayPolyline), int(displayPolyline));
}

void TestServices::pointsAreTheHostsList() {
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    Repaint(w);
    QCOMPARE(record->atDraw.points, nullptr);
    QCOMPARE(record->atDraw.pointCount, 0);

    // The clicks are more than 100 pixels apart, far beyond the hit radius, so each adds a point.
    // A click close to an existing point would grab that point instead.
    const std::vector<QPoint> clicked{{300, 100}, {400, 150}, {500, 220}};
    for (QPoint p : clicked) {
        w.click(p);
    }
    Repaint(w);
    QVERIFY(record->atDraw.points);
    QCOMPARE(record->atDraw.pointCount, 3);
    QCOMPARE(Copied(record->atDraw), clicked);
}

// Between the press on a point and the release the routine sees the drag and
// the point where the mouse is.
void TestServices::dragSeenByTheRoutine() {
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.click(QPoint(300, 100));
    w.click(QPoint(400, 150));
    Repaint(w);
    QCOMPARE(int(record->atDraw.dragging), 0);
    QCOMPARE(record->atDraw.draggedIndex, -1);

    // One pixel off the second point in both directions is still within the hit radius, so the
    // press grabs index 1 and adds nothing. After the move the point is expected exactly at the
    // mouse, (450, 250); had the offset of the press been kept, it would be at (449, 249).
    w.press(QPoint(401, 151));
    w.move(QPoint(450, 250));
    Repaint(w);
    QCOMPARE(int(record->atDraw.dragging), 1);
    QCOMPARE(record->atDraw.draggedIndex, 1);
    QCOMPARE(Copied(record->atDraw), (std::vector<QPoint>{{300, 100}, {450, 250}}));

    w.release(QPoint(450, 250));
    Repaint(w);
    QCOMPARE(int(record->atDraw.dragging), 0);
    QCOMPARE(record->atDraw.draggedIndex, -1);
}

void TestServices::knotsLengthenedOnRequest_data() {
    QTest::addColumn<QString>("knotText");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("degree");
    QTest::addColumn<QList<int>>("expected");
    // The list is lengthened to points + degree + 1 values, each new one being the last plus one.
    // Here that is 4 + 3 + 1 = 8 knots. In the next row 3 + 3 + 1 = 7, so "2 4" gains 5 to 9. In
    // the last row only 3 + 2 + 1 = 6 are needed and the ten given stay, since the list is not
    // shortened.
    QTest::newRow("no knots, 4 points and degree 3 give 0 to 7")
        << QString() << 4 << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("short knots go on from their last value")
        << QStringLiteral("2 4") << 3 << 3 << QList<int>{2, 4, 5, 6, 7, 8, 9};
    QTest::newRow("more knots than needed are all served")
        << QStringLiteral("0,1,2,3,4,5,6,7,8,9") << 3 << 2
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestServices::knotsLengthenedOnRequest() {
    QFETCH(QString, knotText);
    QFETCH(int, points);
    QFETCH(int, degree);
    QFETCH(QList<int>, expected);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    // Filling in the edit field is not enough; the button's handler is what takes the text over
    // into the knot list. It is called directly, so no mouse click has to be simulated.
    w.controls.knots.editKnot->setText(knotText);
    w->Knots().btnSetKnotsClick();
    w.controls.parameters.sliderDegree->setValue(degree);
    for (int i = 0; i < points; ++i) {
        // Steps of 40 pixels keep the clicks clear of the earlier points, so the number of points
        // is exactly the one in the row.
        w.click(QPoint(300 + 40 * i, 100));
    }
    Repaint(w);
    const ConformanceSnapshot &s = record->atDraw;
    QCOMPARE(s.knotCount, int(expected.size()));
    QCOMPARE(Copied(s.firstKnots, s.knotCount), expected);
    QVERIFY(s.knots);
    // The window's own list has been lengthened as well, so asking for the knots changes the
    // host's state and does not merely return a longer temporary copy.
    QCOMPARE(QList<int>(w->Knots().knots.begin(), w->Knots().knots.end()), expected);
}

void TestServices::paletteIndex_data() {
    // The entry column is the palette entry the index should reach, or -1 where the index is
    // ignored.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("entry");
    QTest::newRow("index 9 is ignored") << 9 << -1;
    QTest::newRow("index -1 is ignored") << -1 << -1;
    QTest::newRow("index -128 is ignored") << -128 << -1;
    QTest::newRow("index 127 is ignored") << 127 << -1;
    // The index reaches the service as a signed byte: 261 is 0x105, whose low byte is 5. This row
    // separates narrowing, which leads to a valid entry, from the range check that rejects 9, -1,
    // -128 and 127.
    QTest::newRow("index 261 is entry 5 by its low byte") << 261 << 5;
    QTest::newRow("index 0 is the first entry") << 0 << 0;
    QTest::newRow("index 8 is the last entry") << 8 << 8;
}

// With every free entry blue, a dot and a segment show which colour a service
// used; an ignored index draws black, writes no entry and reads nothing.
void TestServices::paletteIndex() {
    QFETCH(int, index);
    QFETCH(int, entry);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    const crv415::TColor background = w->Canvas().palette.GetPaletteEntry(6);
    // Entry 6 is the background and keeps its colour. If it were blue too, the dot and the segment
    // could not be told from the area around them.
    for (int8_t i = 0; i < 9; ++i) {
        if (i != 6) {
            crv415::HostServices.SetPaletteColor(0, 0, 255, i);
        }
    }
    record->actions = CONFORMANCE_PALETTE;
    record->arguments[0] = index;
    // The grab is the repaint that runs the calls.
    const QImage image = w.grabSurface();
    const QRgb drawn = entry < 0 ? kBlack : kBlue;
    // The dot covers 4 x 4 pixels starting at (298, 98). The segment from x 280 to x 320 includes
    // both end points, hence a width of 41 and not 40.
    QCOMPARE(Footprint(image, drawn, QRect(280, 80, 40, 40)), QRect(298, 98, 4, 4));
    QCOMPARE(Footprint(image, drawn, QRect(270, 140, 60, 20)), QRect(280, 150, 41, 1));

    // For a valid index the first reading is the blue set above and the second is the colour the
    // module has just written. For an ignored index both readings leave the sentinels in place.
    QCOMPARE(Bytes(record->colourBefore), (entry < 0 ? kSentinels : QList<int>{0, 0, 255}));
    QCOMPARE(Bytes(record->colourAfter), (entry < 0 ? kSentinels : QList<int>{0x11, 0x22, 0x33}));
    for (int8_t i = 0; i < 9; ++i) {
        // SetPaletteColor(0x11, 0x22, 0x33) is stored as 0x00332211 with blue in the highest of
        // the three bytes, and plain blue is 0x00FF0000. Going through all nine entries catches a
        // write that lands on a neighbour.
        const crv415::TColor expected = i == entry ? 0x00332211u
                                        : i == 6   ? background
                                                   : 0x00FF0000u;
        QCOMPARE(w->Canvas().palette.GetPaletteEntry(i), expected);
    }
}

// Counts 0, 1 and -1 and a null array draw nothing; count 2 one segment, end
// points included.
void TestServices::polylineCounts() {
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    record->actions = CONFORMANCE_POLYLINE_COUNTS;
    const QImage image = w.grabSurface();
    // The searched area also takes in y 100, 150 and 250, where the calls with count 0, 1 and -1
    // would have drawn. One red pixel from any of them would enlarge the rectangle. The valid
    // segment spans x 220 to 700 inclusive, 481 pixels.
    QCOMPARE(Footprint(image, kRed, QRect(200, 0, 600, 400)), QRect(220, 200, 481, 1));
}

void TestServices::settersFromEitherCaller_data() {
    QTest::addColumn<bool>("fromUserInit");
    QTest::newRow("from UserInit") << true;
    QTest::newRow("from the drawing routine") << false;
}

// The writing services act the same whether UserInit or a repaint calls them.
void TestServices::settersFromEitherCaller() {
    QFETCH(bool, fromUserInit);
    ConformanceRecord *record = FreshRecord();
    // UserInit runs during the construction of the window, so its action has to be chosen
    // beforehand. For the other row the choice waits until the window exists; otherwise UserInit
    // would consume it.
    if (fromUserInit) {
        record->actions = CONFORMANCE_STATE_SETTERS;
    }
    MainWindowFixture w(Module());
    if (!fromUserInit) {
        record->actions = CONFORMANCE_STATE_SETTERS;
        Repaint(w);
    }
    // The module clears the choice once it has run the calls, so 0 shows that they were made.
    QCOMPARE(record->actions, 0u);
    QCOMPARE(w->Points().pointRadius, 5);
    QCOMPARE(w->Points().hitRadius, 6);
    QVERIFY(!w->Parameters().GetDisplayPolyline());
    // With the range 2 to 5 the middle label is (2 + 5) / 2 = 3.5. The slider is still at 50 of
    // 100, so the value label shows 2 + 3 * 0.50 = 3.50.
    QCOMPARE(w.controls.parameters.lblDisplayedShells0_->text(), QStringLiteral("2"));
    QCOMPARE(w.controls.parameters.lblDisplayedShellsHalf_->text(), QStringLiteral("3.5"));
    QCOMPARE(w.controls.parameters.lblDisplayedShells1_->text(), QStringLiteral("5"));
    QCOMPARE(w.controls.parameters.lblTShellCount->text(), QStringLiteral("3.50"));
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(5), 0x000000FFu);
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(6), 0x00008000u);

    // The point is added after the setters ran, so its disc shows radius 5 and the red of entry 5
    // together. The pixel at (600, 300) is far from the point and shows entry 6 as the background.
    w.click(QPoint(300, 100));
    const QImage image = w.grabSurface();
    QCOMPARE(Footprint(image, kRed, QRect(280, 80, 40, 40)), QRect(295, 95, 10, 10));
    QCOMPARE(image.pixel(600, 300), qRgb(0, 128, 0));
}

void TestServices::pointRadius_data() {
    QTest::addColumn<int>("radius");
    QTest::addColumn<QRect>("disc");
    // A disc of radius r starts at 300 - r and is 2r wide, so 5 gives 295 and 10. For -3 the sign
    // has no effect on the drawing: 297 and 6. The empty rectangle for radius 0 means that no
    // black pixel was found.
    QTest::newRow("radius 5 draws 10 x 10 discs") << 5 << QRect(295, 95, 10, 10);
    QTest::newRow("radius 0 draws no disc") << 0 << QRect();
    QTest::newRow("radius -3 draws the disc of radius 3") << -3 << QRect(297, 97, 6, 6);
}

// The radius is stored unchecked and used from the next repaint on.
void TestServices::pointRadius() {
    QFETCH(int, radius);
    QFETCH(QRect, disc);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.click(QPoint(300, 100));
    record->actions = CONFORMANCE_POINT_RADIUS;
    record->arguments[0] = radius;
    Repaint(w);
    QCOMPARE(w->Points().pointRadius, radius);
    // The stored radius keeps its sign, while the picture shows its size. The grab paints again
    // after the repaint that ran the service, so the disc is drawn with the new radius.
    QCOMPARE(Footprint(w.grabSurface(), kBlack, QRect(280, 80, 40, 40)), disc);
}

void TestServices::hitRadius_data() {
    QTest::addColumn<int>("radius");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("grabs");
    // The rows fit a comparison of squared distances with the limit included. For radius 3 the
    // limit is 9: (3, 0) gives 9 and grabs, (2, 2) gives 8 and grabs, (3, 1) gives 10 and misses.
    // Squaring also makes -3 act like 3.
    QTest::newRow("radius 0 grabs on the point's own pixel") << 0 << QPoint(0, 0) << true;
    QTest::newRow("radius 0 misses one pixel off") << 0 << QPoint(1, 0) << false;
    QTest::newRow("radius 3 grabs three pixels off") << 3 << QPoint(3, 0) << true;
    QTest::newRow("radius -3 grabs like 3") << -3 << QPoint(2, 2) << true;
    QTest::newRow("radius -3 misses like 3") << -3 << QPoint(3, 1) << false;
}

// The next press after the service call uses the new radius.
void TestServices::hitRadius() {
    QFETCH(int, radius);
    QFETCH(QPoint, offset);
    QFETCH(bool, grabs);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.click(QPoint(300, 100));
    record->actions = CONFORMANCE_HIT_RADIUS;
    record->arguments[0] = radius;
    // This repaint runs the service, so it has to come before the press. The repaint after the
    // press then records whether a drag began.
    Repaint(w);
    QCOMPARE(w->Points().hitRadius, radius);
    w.press(QPoint(300, 100) + offset);
    Repaint(w);
    QCOMPARE(int(record->atDraw.dragging), int(grabs));
    QCOMPARE(record->atDraw.draggedIndex, grabs ? 0 : -1);
    // Ends the press before the window is destroyed, also in the rows where a point was grabbed.
    w.release(QPoint(300, 100) + offset);
}

// One conversion, output far beyond the buffer, and a null format, which
// prints nothing.
void TestServices::debugPrintFormatsAndCuts() {
    DropKeptMessages();
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    // Created after the main window, it receives UserInit's kept message as number 1. The two
    // texts printed in the repaint become 2 and 3, and the null format adds no message, so the
    // count stays at 3.
    TfrmDebugMain debug;
    record->actions = CONFORMANCE_DEBUG_PRINT;
    Repaint(w);
    QCOMPARE(debug.messageCount, 3);
    const std::map<int, QString> messages = Messages(debug);
    QCOMPARE(messages.at(2), QStringLiteral("value 4"));
    QString cut;
    // Of the 5000 letters printed, the first 1023 are kept. The last has i = 1022, and 1022 % 26 =
    // 8 makes it an 'i'.
    for (int i = 0; i < 1023; ++i) {
        cut += QLatin1Char(char('a' + i % 26));
    }
    QCOMPARE(messages.at(3), cut);
}

void TestServices::captionIsACopyAndNullEmpties() {
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    QCOMPARE(w->windowTitle(), QStringLiteral(CONFORMANCE_CAPTION));
    record->actions = CONFORMANCE_CAPTION_NULL;
    Repaint(w);
    QCOMPARE(w->windowTitle(), QString());
}

// Qt reads "[*]" in a window title as the place of its modified-document mark.
void TestServices::captionShowsTheTextExactly_data() {
    QTest::addColumn<QByteArray>("caption");
    QTest::newRow("one mark") << QByteArray("Spline [*] v2");
    // In a Qt title a doubled mark stands for one literal mark, so this caption passed on
    // unchanged would appear as "A[*]B". The rows with one, two and three marks cover both odd and
    // even runs.
    QTest::newRow("two marks in a row") << QByteArray("A[*][*]B");
    QTest::newRow("three marks in a row") << QByteArray("[*][*][*]");
    QTest::newRow("a mark inside brackets") << QByteArray("[*[*]]");
}

void TestServices::captionShowsTheTextExactly() {
    QFETCH(QByteArray, caption);
    MainWindowFixture w(Module());
    // SetCaption is called straight through the host's table, so the record plays no part here and
    // is not cleared.
    crv415::HostServices.SetCaption(caption.constData());
    // The window handle's title is the text after Qt has dealt with the marks, which is what the
    // user sees; windowTitle() would return the string before that step. Setting the modified
    // state then would put an asterisk in place of any mark still treated as one.
    QCOMPARE(w->windowHandle()->title(), QString::fromLatin1(caption));
    w->setWindowModified(true);
    QCOMPARE(w->windowHandle()->title(), QString::fromLatin1(caption));
}

// Text without its NUL, running up to a page that cannot be read: only the first 1023 bytes
// are read, and they are the caption.
void TestServices::captionIsCutBeforeItIsRead() {
    const long page = sysconf(_SC_PAGESIZE);
    void *pages =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(pages != MAP_FAILED);
    // The second page is made unreadable and the text ends right in front of it. All 1500 bytes
    // are 'c' with no NUL among them, so a strlen or a full copy would run into the guard page and
    // crash the test, while a read limited to 1023 bytes stops well short of it.
    char *guard = static_cast<char *>(pages) + page;
    QCOMPARE(mprotect(guard, page, PROT_NONE), 0);
    char *text = guard - 1500;
    std::fill(text, guard, 'c');
    MainWindowFixture w(Module());
    crv415::HostServices.SetCaption(text);
    QCOMPARE(w->windowTitle(), QString(1023, QLatin1Char('c')));
    // The title was compared before the pages are released, and the text pointer is not used after
    // this line.
    munmap(pages, 2 * page);
}

void TestServices::setDisplayPolyline_data() {
    QTest::addColumn<bool>("initially");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("expected");
    QTest::newRow("ticking a ticked box changes nothing") << true << 1 << true;
    QTest::newRow("clearing a clear box changes nothing") << false << 0 << false;
    QTest::newRow("clearing a ticked box") << true << 0 << false;
    QTest::newRow("ticking a clear box") << false << 1 << true;
    // 0x80 has its lowest bit clear, so looking at that bit alone would take it for false. The
    // byte as a whole has to be compared with zero.
    QTest::newRow("any non-zero byte ticks") << false << 0x80 << true;
}

// Only a change repaints, once; the routine reads the new state at once.
void TestServices::setDisplayPolyline() {
    QFETCH(bool, initially);
    QFETCH(int, state);
    QFETCH(bool, expected);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.click(QPoint(300, 100));
    w.click(QPoint(400, 100));
    w.controls.parameters.chkDisplyPolyline->setChecked(initially);
    // The clicks and the tick may have queued repaints. Letting them run first keeps them out of
    // the count that starts on the next line.
    Settle();
    const int before = record->drawCalls;
    record->actions = CONFORMANCE_DISPLAY_POLYLINE;
    record->arguments[0] = state;
    Repaint(w);
    QCOMPARE(int(record->displayPolylineAfter), int(expected));
    QCOMPARE(w->Parameters().GetDisplayPolyline(), expected);
    Settle();
    // One call is the forced repaint that runs the service. A second follows only if the box
    // really changed, so setting the state it already has gives 1.
    QCOMPARE(record->drawCalls - before, initially == expected ? 1 : 2);
    // (350, 100) lies midway between the two points and clear of their discs, so it is black only
    // when the polyline is drawn.
    const QRgb middle = w.grabSurface().pixel(350, 100);
    QCOMPARE(middle, expected ? kBlack : w->Color().rgb());
}

void TestServices::setShellRange_data() {
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("labels");
    // The labels are the low end, the middle, the high end and the value at the slider, low +
    // (high - low) * position / 100. For 5 to 2 at 10 that is 5 - 3 * 0.10 = 4.70. In the last row
    // high - low does not fit in an int, so the exact middle of -0.5 shows that the sum is done in
    // a wider type.
    QTest::newRow("2 to 5 at 50 of 100") << 2 << 5 << 50 << QStringList{"2", "3.5", "5", "3.50"};
    QTest::newRow("5 to 2 runs backwards") << 5 << 2 << 10 << QStringList{"5", "3.5", "2", "4.70"};
    QTest::newRow("the widest range does not overflow")
        << INT_MIN << INT_MAX << 50 << QStringList{"-2147483648", "-0.5", "2147483647", "-0.50"};
}

// The labels change, the slider and its raw position do not, and nothing is
// repainted.
void TestServices::setShellRange() {
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, position);
    QFETCH(QStringList, labels);
    ConformanceRecord *record = FreshRecord();
    MainWindowFixture w(Module());
    w.controls.parameters.sliderTShell->setValue(position);
    Settle();
    const int before = record->drawCalls;
    record->actions = CONFORMANCE_SHELL_RANGE;
    record->arguments[0] = low;
    record->arguments[1] = high;
    Repaint(w);
    // GetTShell returns the raw slider position even after a range has been set; the mapped value
    // appears only in the labels.
    QCOMPARE(record->tShellAfter, position);
    const QStringList shown{w.controls.parameters.lblDisplayedShells0_->text(),
                            w.controls.parameters.lblDisplayedShellsHalf_->text(),
                            w.controls.parameters.lblDisplayedShells1_->text(),
                            w.controls.parameters.lblTShellCount->text()};
    QCOMPARE(shown, labels);
    QCOMPARE(w.controls.parameters.sliderTShell->value(), position);
    QCOMPARE(w.controls.parameters.sliderTShell->maximum(), 100);
    Settle();
    // The single call is the repaint forced above. Waiting first gives a repaint requested by the
    // service time to show up in the count.
    QCOMPARE(record->drawCalls - before, 1);
}

// QTEST_MAIN creates the QApplication that the widgets need before the tests run. The moc output
// is included in this source because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
