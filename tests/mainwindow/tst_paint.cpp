// What the drawing area shows: control points, the polyline, the module's
// drawing on top, the palette and the two drawing services, checked on
// grabbed images.
#include "editor/colorconversion.h"
#include "testsupport.h"
#include "usercode/hostservices.h"

#include <QCheckBox>
#include <QFrame>
#include <QTest>

#include <malloc.h>

#include <initializer_list>

#include <utility>

using crv415::test::FixtureModule;
using crv415::test::FixtureRecordOf;
using crv415::test::Footprint;
using crv415::test::kBlack;
using crv415::test::kBlue;
using crv415::test::kRed;
using crv415::test::MainWindowFixture;

namespace {

// A window with the recording fixture whose routine makes the calls of steps.
struct HookedWindow {
    // The record belongs to the module and is looked up before the window exists. Both calls name
    // the same module, so what is written to the record reaches the routine that this window runs.
    HookedWindow() : record(FixtureRecordOf(FixtureModule(QStringLiteral("all")))) {
        fixture = std::make_unique<MainWindowFixture>(FixtureModule(QStringLiteral("all")));
    }
    // The body of a destructor runs before the members are destroyed, so the steps are gone while
    // the window still stands and a late repaint makes no service calls.
    ~HookedWindow() { record->stepCount = 0; }
    // The service calls each drawing routine makes from now on.
    void steps(std::initializer_list<FixtureStep> calls) {
        // The new list replaces the old one, and an empty list makes the routine draw nothing. The
        // calls have to fit into the array record->steps; no bound is checked here.
        record->stepCount = 0;
        for (const FixtureStep &call : calls) {
            record->steps[record->stepCount++] = call;
        }
    }
    // Mind the levels: with a HookedWindow, w-> reaches the fixture and w->window-> the main
    // window. In the tests that use MainWindowFixture directly, w. is the fixture and w-> the main
    // window.
    MainWindowFixture &operator*() { return *fixture; }
    MainWindowFixture *operator->() { return fixture.get(); }

    // Not owned. The pointer stays valid as long as the module that holds the record.
    FixtureRecord *record;
    std::unique_ptr<MainWindowFixture> fixture;
};

} // namespace

// Each test sets up points, palette or routine steps, lets the surface paint, and measures colours
// on the grabbed image. Footprint() gives the rectangle that a colour takes up inside a search
// area, and an empty QRect when the colour is absent.
class TestPaint : public QObject {
    Q_OBJECT

private slots:
    void emptyListShowsBackgroundAndCallsRoutine();
    void discFootprint_data();
    void discFootprint();
    void polylineDrawnAfterDiscsAndRoutineOnTop();
    void displayPolylineSwitch();
    void pointColourFollowsPalette();
    void backgroundFollowsEntry6();
    void dotFootprint();
    void polylineCounts_data();
    void polylineCounts();
    void invalidIndexDrawsBlack_data();
    void invalidIndexDrawsBlack();
    void entry4ChangedDuringRepaintShowsNextTime();
    void canvasGoesWithARepaintLeftByAFault();
    void hugePolylineGivesItsBufferBack();
};

void TestPaint::emptyListShowsBackgroundAndCallsRoutine() {
    HookedWindow w;
    // Routine 0 is the one selected at start. repaint() paints before it returns, so the count
    // must have grown by exactly one, even with no points to draw.
    const int before = w.record->drawCalls[0];
    w->surface()->repaint();
    QCOMPARE(w.record->drawCalls[0], before + 1);
    const QImage image = w->grabSurface();
    const QRgb background = w->window->Color().rgb();
    QCOMPARE(Footprint(image, background, QRect(200, 0, 500, 400)), QRect(200, 0, 500, 400));
}

void TestPaint::discFootprint_data() {
    QTest::addColumn<int>("radius");
    QTest::addColumn<QRect>("expected");
    // A disc of radius r about c takes the pixels c - r to c + r - 1: with centre 300 and radius 3
    // that is 297 to 302, six pixels. The row and column at c + r stay free.
    QTest::newRow("radius 3 is a 6 x 6 disc") << 3 << QRect(297, 97, 6, 6);
    QTest::newRow("radius 5 is a 10 x 10 disc") << 5 << QRect(295, 95, 10, 10);
    QTest::newRow("radius 0 draws nothing") << 0 << QRect();
    // The expected rectangle is the whole search area, because the disc reaches far beyond it. The
    // row shows that a huge radius is still drawn.
    QTest::newRow("radius 10^6 covers all around") << 1000000 << QRect(280, 80, 40, 40);
}

void TestPaint::discFootprint() {
    QFETCH(int, radius);
    MainWindowFixture w(crv415::test::MissingModule());
    w->Points().pointRadius = radius;
    w.click(QPoint(300, 100));
    QTEST(Footprint(w.grabSurface(), kBlack, QRect(280, 80, 40, 40)), "expected");
}

// Points (300,100), (400,100), (400,200): the polyline passes over the discs,
// and the routine's dot lies over both.
void TestPaint::polylineDrawnAfterDiscsAndRoutineOnTop() {
    HookedWindow w;
    // The numbers of a dot step are x, y and the palette index. Index 1 shows as blue in the
    // checks below, which sets the dot apart from the black discs and the red polyline.
    w.steps({{FIXTURE_DOT, {400, 100, 1, 0}}});
    // Entry 4 colours the polyline. Red makes it stand out from the discs, which would otherwise
    // be black like the line.
    crv415::HostServices.SetPaletteColor(255, 0, 0, 4);
    for (QPoint p : {QPoint(300, 100), QPoint(400, 100), QPoint(400, 200)}) {
        w->click(p);
    }
    const QImage image = w->grabSurface();
    // Pixel (301,100) lies in the first disc and on the line and is red, so the line came later.
    // Pixel (301,98) lies in the disc but off the line and stays black.
    QCOMPARE(image.pixel(301, 100), kRed);
    QCOMPARE(image.pixel(301, 98), kBlack);
    QCOMPARE(image.pixel(350, 100), kRed);
    QCOMPARE(image.pixel(400, 150), kRed);
    QCOMPARE(image.pixel(400, 100), kBlue);
    // One pixel below the line is background already, so the polyline is one pixel thick.
    QCOMPARE(image.pixel(350, 101), w->window->Color().rgb());
}

void TestPaint::displayPolylineSwitch() {
    MainWindowFixture w(crv415::test::MissingModule());
    w.click(QPoint(300, 100));
    // A single point has no line to another, so the disc is the only black in the area.
    QCOMPARE(Footprint(w.grabSurface(), kBlack, QRect(200, 0, 400, 300)), QRect(297, 97, 6, 6));
    w.click(QPoint(400, 100));
    QCOMPARE(w.grabSurface().pixel(350, 100), kBlack);
    w.controls.parameters.chkDisplyPolyline->click();
    QVERIFY(!w->Parameters().GetDisplayPolyline());
    QCOMPARE(w.grabSurface().pixel(350, 100), w->Color().rgb());
}

void TestPaint::pointColourFollowsPalette() {
    MainWindowFixture w(crv415::test::MissingModule());
    w.click(QPoint(300, 100));
    crv415::HostServices.SetPaletteColor(255, 0, 0, 5);
    // Palette entries keep red in the lowest byte, then green and blue. Pure red is therefore
    // 0x000000FF, not 0xFF0000 as in a QRgb.
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(5), 0x000000FFu);
    // None of the start values equals its expected result, so an output that GetPaletteColor()
    // leaves unwritten is noticed.
    uint8_t r = 0, g = 1, b = 2;
    w->Canvas().palette.GetPaletteColor(r, g, b, 5);
    QCOMPARE((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 0}));
    QCOMPARE(Footprint(w.grabSurface(), kRed, QRect(280, 80, 40, 40)), QRect(297, 97, 6, 6));
}

namespace {
// Watches a widget's events and counts the paint events. Returning false passes the event on, so
// the widget still paints as usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
} // namespace

// Entry 6 is the background: changing it repaints; other entries do not.
void TestPaint::backgroundFollowsEntry6() {
    MainWindowFixture w(crv415::test::MissingModule());
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(6),
             crv415::ToTColor(w.surface()->palette().color(QPalette::Window)));
    PaintCounter counter;
    w.surface()->installEventFilter(&counter);
    // Lets the paints still queued from opening the window run first. Without this wait they could
    // be counted against the palette change below.
    QTest::qWait(50);
    counter.paints = 0;
    crv415::HostServices.SetPaletteColor(0, 128, 0, 5);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    crv415::HostServices.SetPaletteColor(0, 128, 0, 6);
    // The repaint is asked for and comes later through the event loop, so the check waits for it
    // instead of reading the counter at once.
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(w.grabSurface().pixel(600, 300), qRgb(0, 128, 0));
    // The panels keep their own colour.
    QVERIFY(w.controls.pnlControls->grab().toImage().pixel(100, 300) != qRgb(0, 128, 0));
}

void TestPaint::dotFootprint() {
    HookedWindow w;
    w.steps({{FIXTURE_DOT, {300, 100, 2, 0}}});
    w->surface()->repaint();
    // Radius 2 about (300,100) covers 298 to 301 across and 98 to 101 down, by the same rule as
    // the discs.
    QCOMPARE(Footprint(w->grabSurface(), kRed, QRect(280, 80, 40, 40)), QRect(298, 98, 4, 4));
    // Dots keep radius 2 whatever the point radius is.
    w->window->Points().pointRadius = 7;
    w->surface()->repaint();
    QCOMPARE(Footprint(w->grabSurface(), kRed, QRect(280, 80, 40, 40)), QRect(298, 98, 4, 4));
}

void TestPaint::polylineCounts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("count 0 draws nothing") << 0 << QRect();
    QTest::newRow("count 1 draws nothing") << 1 << QRect();
    QTest::newRow("count -1 draws nothing") << -1 << QRect();
    // Both end pixels are drawn: x runs from 300 to 400, which makes 101 pixels. With count 3 the
    // line goes on down to y = 200, hence 101 rows.
    QTest::newRow("count 2 draws one segment") << 2 << QRect(300, 100, 101, 1);
    QTest::newRow("count 3 draws two segments") << 3 << QRect(300, 100, 101, 101);
}

void TestPaint::polylineCounts() {
    QFETCH(int, count);
    HookedWindow w;
    // The first number is the point count handed to the service, the second the palette index,
    // here red.
    w.steps({{FIXTURE_POLYLINE, {count, 2, 0, 0}}});
    w->surface()->repaint();
    QTEST(Footprint(w->grabSurface(), kRed, QRect(250, 50, 200, 200)), "expected");
}

void TestPaint::invalidIndexDrawsBlack_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("index 9") << 9;
    QTest::newRow("index -1") << -1;
    // The lowest value of int8_t, the type in which the services take the index.
    QTest::newRow("index -128") << -128;
}

void TestPaint::invalidIndexDrawsBlack() {
    QFETCH(int, index);
    HookedWindow w;
    // Makes the nine valid entries red. A black dot then cannot have taken its colour from one of
    // them.
    for (int i = 0; i < 9; ++i) {
        crv415::HostServices.SetPaletteColor(255, 0, 0, static_cast<int8_t>(i));
    }
    // The bad index is used twice, to read a colour for the dot and to write one. The write must
    // change nothing, which the loop at the end checks entry by entry.
    w.steps({{FIXTURE_DOT, {300, 100, index, 0}}, {FIXTURE_PALETTE, {0, 255, 0, index}}});
    w->surface()->repaint();
    const QImage image = w->grabSurface();
    QCOMPARE(Footprint(image, kBlack, QRect(280, 80, 40, 40)), QRect(298, 98, 4, 4));
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(w->window->Canvas().palette.GetPaletteEntry(static_cast<int8_t>(i)), 0x000000FFu);
    }
}

void TestPaint::entry4ChangedDuringRepaintShowsNextTime() {
    HookedWindow w;
    w->click(QPoint(300, 100));
    w->click(QPoint(400, 100));
    // The polyline is drawn before the routine runs. In the first image it therefore still has the
    // old black, and the blue set by the routine shows from the second image on.
    w.steps({{FIXTURE_PALETTE, {0, 0, 255, 4}}});
    const QImage first = w->grabSurface();
    QCOMPARE(first.pixel(350, 100), kBlack);
    const QImage second = w->grabSurface();
    QCOMPARE(second.pixel(350, 100), kBlue);
}

// However the routine leaves the repaint, drawing calls made later, outside any repaint,
// draw nothing rather than reach a painter that is gone.
void TestPaint::canvasGoesWithARepaintLeftByAFault() {
    HookedWindow w;
    w.steps({{FIXTURE_DOT, {300, 100, 2, 0}}, {FIXTURE_FAULT, {}}});
    // The guard stops the routine at the fault, and what it drew before is shown.
    w->surface()->repaint();
    // The fault suspends the module, and the text names the routine and the reason. Just the
    // beginning is compared, so the rest of the message may vary.
    QVERIFY2(w->window->Host().Suspension().startsWith(
                 QStringLiteral("DrawNLI stopped: segmentation fault")),
             qPrintable(w->window->Host().Suspension()));
    w.steps({});
    const TPoint line[2] = {{300, 300}, {400, 300}};
    // These calls come from the test itself, with no repaint going on. The area searched below
    // takes in their coordinates but not the earlier dot at (300,100), so red found there could
    // come from them alone.
    crv415::HostServices.DrawPolyline(line, 2, 2);
    crv415::HostServices.DrawDot(300, 300, 2);
    QCOMPARE(Footprint(w->grabSurface(), kRed, QRect(250, 250, 200, 100)), QRect());
}

// One call with a million points must not keep its buffer for the rest of the run.
void TestPaint::hugePolylineGivesItsBufferBack() {
    HookedWindow w;
    w.steps({{FIXTURE_MANY_POINTS, {1'000'000, 0, 0, 0}}});
    // Bytes that the C library's allocator counts as in use. Taken before the first repaint, so a
    // buffer kept from the big call shows up in the difference.
    const size_t before = mallinfo2().uordblks;
    if (before == 0) {
        QSKIP("the allocator in use (a sanitizer's) keeps no count of the bytes in "
              "use");
    }
    w->surface()->repaint();
    // An empty text means that the routine ran to its end. Had it been stopped, the memory figure
    // would say nothing about a completed call.
    QCOMPARE(w->window->Host().Suspension(), QString());
    // The picture is kept until the next one, to be shown while a call runs long.
    w.steps({});
    // Paints a picture without the million points, which takes the place of the kept one.
    // Measuring before this repaint would count that picture as well.
    w->surface()->repaint();
    const size_t after = mallinfo2().uordblks;
    // The buffer alone would be 8 MB.
    QVERIFY2(after < before + 4'000'000,
             qPrintable(QStringLiteral("%1 bytes more in use").arg(after - before)));
}

QTEST_MAIN(TestPaint)
#include "tst_paint.moc"
