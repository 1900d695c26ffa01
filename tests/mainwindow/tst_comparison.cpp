// Algorithm › Compare with Reference: the reference module's drawing beneath the module's, the
// distance between the two, the reference's own state, and a reference that faults.
#include "debugoutput/debugecho.h"
#include "editor/colorconversion.h"
#include "editor/distancemark.h"
#include "editor/drawingsurface.h"
#include "editor/modulecanvas.h"
#include "editor/modulepixels.h"
#include "editor/recordeddrawing.h"
#include "editor/referencecolour.h"
#include "editor/referencecomparison.h"
#include "editor/sessiondocument.h"
#include "testsupport.h"
#include "usercode/hostservices.h"
#include "usercode/servicehost.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using crv415::DrawingDistance;
using crv415::ModuleLocation;
using crv415::SessionState;
using crv415::test::FixtureModule;
using crv415::test::FixtureRecordOf;
using crv415::test::kRed;
using crv415::test::MainWindowFixture;
using crv415::test::MissingModule;

namespace {

const QString kReference = QStringLiteral(CRV415_REFERENCE_MODULE);

// Two points on a level line, where the reference draws the line itself for every routine but
// the B-spline, which needs more points than its degree.
SessionState LevelLine(const char *algorithm) {
    SessionState state;
    state.points = {{300, 300}, {500, 300}};
    state.displayShells = false;
    state.displayPolyline = false;
    state.algorithm = QString::fromLatin1(algorithm);
    state.compareWithReference = true;
    return state;
}

// A wave of points across the free drawing area, with the constructions shown.
SessionState Wave(const QString &algorithm) {
    SessionState state;
    for (int i = 0; i < 9; ++i) {
        state.points.push_back({240 + 60 * i, i % 2 ? 180 : 420});
    }
    state.algorithm = algorithm;
    state.compareWithReference = true;
    return state;
}

// The module's window comparing with reference, the session applied and painted.
struct ComparingWindow {
    ComparingWindow(const QString &module, const QString &reference, const SessionState &state)
        : fixture(module) {
        fixture->Comparison().Locate(ModuleLocation{reference});
        fixture->ApplySession(state, QStringLiteral("the test"));
        picture = fixture.grabSurface();
    }
    crv415::ReferenceComparison &comparison() const { return fixture->Comparison(); }

    MainWindowFixture fixture;
    QImage picture;
};

} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void actionIsOffUntilTurnedOnAndKeptInSessions();
    void referenceWithItselfIsZero_data();
    void referenceWithItselfIsZero();
    void recordedPixelsAreThePicturesPixels_data();
    void recordedPixelsAreThePicturesPixels();
    void unchangedDrawingsAreNotMeasuredAgain();
    void knownErrorGivesItsDistanceAndShowsBeneath();
    void distanceFollowsADrag();
    void notices_data();
    void notices();
    void referenceColourStandsOut_data();
    void referenceColourStandsOut();
    void contrastRatios_data();
    void contrastRatios();
    void referenceStateStaysItsOwn();
    void faultingReferenceTurnsComparisonOff_data();
    void faultingReferenceTurnsComparisonOff();
    void referenceEndingInUserInitStaysStopped();
    void missingReferenceDisablesTheAction();
};

void TestComparison::actionIsOffUntilTurnedOnAndKeptInSessions() {
    MainWindowFixture w(kReference);
    w->Comparison().Locate(ModuleLocation{kReference});
    QAction *action = w->Comparison().Action();
    QVERIFY(action->isEnabled());
    QVERIFY(!action->isChecked());
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    for (const QAction *other : w->findChildren<QAction *>()) {
        QVERIFY2(other == action || other->shortcut() != action->shortcut(),
                 qPrintable(other->text()));
    }
    // Below the routines, which a reload builds again.
    QCOMPARE(w.controls.mnuAlgorithm->actions().last(), action);
    QVERIFY(w->ReloadUserCode());
    QCOMPARE(w.controls.mnuAlgorithm->actions().last(), action);
    QVERIFY(!w->CaptureSession().compareWithReference);

    action->trigger();
    QVERIFY(w->CaptureSession().compareWithReference);
    SessionState off = w->CaptureSession();
    off.compareWithReference = false;
    w->ApplySession(off, QStringLiteral("the test"));
    QVERIFY(!action->isChecked());
}

void TestComparison::referenceWithItselfIsZero_data() {
    QTest::addColumn<QString>("algorithm");
    for (const char *name :
         {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestComparison::referenceWithItselfIsZero() {
    QFETCH(QString, algorithm);
    const ComparingWindow w(kReference, kReference, Wave(algorithm));
    QVERIFY(w.comparison().IsOn());
    QCOMPARE(w.comparison().Distance().pixels, 0.0);
    QCOMPARE(w.comparison().Notice(), QStringLiteral("matches the reference"));
}

void TestComparison::recordedPixelsAreThePicturesPixels_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("farOff");
    for (const char *name :
         {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
    }
    // Lines that leave the area are cut at its edges, where the picture of a record's box ends.
    QTest::newRow("DrawPolynomial, swinging far out") << "DrawPolynomial" << true;
    QTest::newRow("DrawSpline, from points far out") << "DrawSpline" << true;
}

// The comparison measures what the two modules drew from records of their drawing; those are
// exactly the pixels crv415 check takes from the picture of the same repaint.
void TestComparison::recordedPixelsAreThePicturesPixels() {
    QFETCH(QString, algorithm);
    QFETCH(bool, farOff);
    MainWindowFixture w(kReference);
    SessionState state = Wave(algorithm);
    state.compareWithReference = false;
    state.displayPolyline = false;
    if (farOff) {
        state.points.push_back({-300000, 900});
        state.points.push_back({700, 2000000000});
    }
    w->ApplySession(state, QStringLiteral("the test"));
    crv415::DrawingRecord record;
    w->Canvas().RecordInto(&record);
    const QImage picture = w.grabSurface();
    w->Canvas().RecordInto(nullptr);
    QVERIFY(!record.shapes.empty());

    const std::vector<QRect> windowsOwn = crv415::WindowsOwnAreas(w->Points(), *w.surface());
    const std::vector<uint32_t> fromPicture =
        crv415::DrawnPixels::IndicesFromPicture(picture, w->Color().rgb(), windowsOwn);
    const std::vector<uint32_t> fromRecord =
        crv415::RecordedPixels(record, crv415::ToTColor(w->Color()), picture.size(), windowsOwn);
    QVERIFY(!fromPicture.empty());
    QCOMPARE(fromRecord.size(), fromPicture.size());
    QVERIFY(fromRecord == fromPicture);
}

// Repaints that change neither drawing keep the distance; a change measures it again.
void TestComparison::unchangedDrawingsAreNotMeasuredAgain() {
    ComparingWindow w(FixtureModule(QStringLiteral("shifted")), kReference, LevelLine("DrawNLI"));
    const int measured = w.comparison().Measurements();
    const DrawingDistance before = w.comparison().Distance();
    QVERIFY(before.pixels > 0);
    for (int i = 0; i < 3; ++i) {
        w.fixture->Surface()->repaint();
    }
    QCOMPARE(w.comparison().Measurements(), measured);
    QCOMPARE(w.comparison().Distance().pixels, before.pixels);
    QCOMPARE(w.comparison().Distance().x, before.x);
    w.fixture.click({400, 200});
    w.fixture->Surface()->repaint();
    QCOMPARE(w.comparison().Measurements(), measured + 1);
    QVERIFY(w.comparison().Distance().pixels != before.pixels);
}

void TestComparison::knownErrorGivesItsDistanceAndShowsBeneath() {
    const ComparingWindow w(FixtureModule(QStringLiteral("shifted")), kReference,
                            LevelLine("DrawBB"));
    // The control points' discs are the window's, so the first and last 3 pixels of the
    // reference's line do not count: the module's line ends 4 pixels beyond and 12 below.
    const DrawingDistance &distance = w.comparison().Distance();
    QCOMPARE(distance.pixels, std::sqrt(4.0 * 4 + 12 * 12));
    QCOMPARE(w.comparison().Notice(), QStringLiteral("your curve is off by up to 13 px"));
    // The reference's line in its one colour, the module's own in its red.
    const QColor background = w.fixture->Color();
    const QColor faint = w.picture.pixelColor(400, 300);
    QCOMPARE(w.picture.pixel(400, 312), kRed);
    QCOMPARE(w.picture.pixelColor(450, 300), faint);
    QCOMPARE(faint, crv415::ReferenceColour(background));
    QVERIFY(crv415::ContrastRatio(faint, background) >= 3);
    QCOMPARE(w.picture.pixelColor(400, 306), background);

    // The place: the module's line ends at (500, 312), the reference's nearest pixel is the last
    // one beside the end point's disc, (496, 300).
    QVERIFY(distance.onFirst);
    const std::optional<crv415::DistanceMark> mark = crv415::MarkFor(distance);
    QVERIFY(mark.has_value());
    QCOMPARE(mark->mine, QPoint(500, 312));
    QCOMPARE(mark->theirs, QPoint(496, 300));
    QCOMPARE(mark->label, QStringLiteral("13 px"));
    // Rings around both, in the notices' colour: right of the module's ring, where nothing else
    // is drawn; the reference's ring crosses its line left of the disc.
    const auto dark = [](const QColor &c) { return c.lightness() < 100; };
    QVERIFY(dark(w.picture.pixelColor(507, 312)));
    QVERIFY(dark(w.picture.pixelColor(496, 292)) || dark(w.picture.pixelColor(496, 293)));
    // An exported picture has the drawings and none of the notices; it begins where the
    // drawing area does.
    const QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("picture.png"));
    QVERIFY(w.fixture->Document().ExportPicture(exported));
    const QImage picture(exported);
    const QPoint origin = w.fixture->DrawingArea().topLeft();
    QCOMPARE(picture.pixelColor(QPoint(450, 300) - origin), faint);
    QCOMPARE(picture.pixel(QPoint(400, 312) - origin), kRed);
    for (const QPoint &ring : {QPoint(507, 312), QPoint(496, 292), QPoint(496, 293)}) {
        QCOMPARE(picture.pixelColor(ring - origin), background);
    }
    // Beneath: where both draw, the module's colour shows.
    SessionState crossing = LevelLine("DrawBB");
    crossing.points = {{300, 288}, {500, 312}};
    w.fixture->ApplySession(crossing, QStringLiteral("the test"));
    const QImage over = w.fixture.grabSurface();
    QCOMPARE(over.pixel(300, 300), kRed);

    // Off, nothing of the reference is left.
    w.comparison().SetOn(false);
    const QImage plain = w.fixture.grabSurface();
    QCOMPARE(plain.pixelColor(450, 306), w.fixture->Color());
    QVERIFY(w.comparison().Notice().isEmpty());
}

void TestComparison::distanceFollowsADrag() {
    ComparingWindow w(FixtureModule(QStringLiteral("shifted")), kReference, LevelLine("DrawNLI"));
    QCOMPARE(w.comparison().Distance().pixels, std::sqrt(4.0 * 4 + 12 * 12));
    // Mid-drag, the distance is the one the window measures for the moved points from scratch.
    w.fixture.press({500, 300});
    w.fixture.move({500, 340});
    w.fixture->Surface()->repaint();
    const double during = w.comparison().Distance().pixels;
    const QString notice = w.comparison().Notice();
    SessionState moved = LevelLine("DrawNLI");
    moved.points[1] = {500, 340};
    const ComparingWindow fresh(FixtureModule(QStringLiteral("shifted")), kReference, moved);
    QVERIFY(during != std::sqrt(4.0 * 4 + 12 * 12));
    QCOMPARE(during, fresh.comparison().Distance().pixels);
    QCOMPARE(notice, fresh.comparison().Notice());
    w.fixture.release({500, 340});
}

void TestComparison::notices_data() {
    QTest::addColumn<double>("mineToTheirs");
    QTest::addColumn<double>("theirsToMine");
    QTest::addColumn<bool>("moduleDrewNothing");
    QTest::addColumn<QString>("notice");
    const double far = std::numeric_limits<double>::infinity();
    QTest::newRow("0 matches") << 0.0 << 0.0 << false << "matches the reference";
    QTest::newRow("1 px both ways is within the tolerance")
        << 1.0 << 1.0 << false << "matches the reference";
    QTest::newRow("the reference reaches 20 px beyond: stops short")
        << 1.0 << 20.0 << false << "your curve stops short of the reference";
    QTest::newRow("sampled elsewhere, 1.4 px off, and 3 px short")
        << std::sqrt(2.0) << 3.0 << false << "your curve stops short of the reference";
    QTest::newRow("strokes 7 px off the reference, which is all covered")
        << 7.0 << 2.0 << false << "your curve has strokes where the reference has none";
    QTest::newRow("1.4 px both ways: off by 2, no direction")
        << std::sqrt(2.0) << std::sqrt(2.0) << false << "your curve is off by up to 2 px";
    QTest::newRow("off both ways: the larger, rounded up")
        << std::sqrt(160.0) << 12.0 << false << "your curve is off by up to 13 px";
    QTest::newRow("exactly 12 both ways stays 12")
        << 12.0 << 12.0 << false << "your curve is off by up to 12 px";
    QTest::newRow("the module draws nothing")
        << 0.0 << far << true << "draws nothing where the reference draws";
    QTest::newRow("the reference draws nothing")
        << far << 0.0 << false << "draws where the reference draws nothing";
}

void TestComparison::notices() {
    QFETCH(double, mineToTheirs);
    QFETCH(double, theirsToMine);
    QFETCH(bool, moduleDrewNothing);
    QFETCH(QString, notice);
    DrawingDistance distance;
    distance.pixels = std::max(mineToTheirs, theirsToMine);
    distance.firstToSecond = mineToTheirs;
    distance.secondToFirst = theirsToMine;
    QCOMPARE(crv415::ComparisonNotice(distance, moduleDrewNothing), notice);
}

void TestComparison::referenceColourStandsOut_data() {
    QTest::addColumn<QColor>("background");
    QTest::newRow("the default background") << QColor(0xef, 0xef, 0xef);
    QTest::newRow("white") << QColor(Qt::white);
    QTest::newRow("a dark palette") << QColor(0x2a, 0x2a, 0x2e);
    QTest::newRow("black") << QColor(Qt::black);
    QTest::newRow("grey of middle lightness, where no blue is enough") << QColor(0x76, 0x76, 0x76);
    QTest::newRow("a saturated blue") << QColor(0x20, 0x40, 0xc0);
}

void TestComparison::referenceColourStandsOut() {
    QFETCH(QColor, background);
    const QColor colour = crv415::ReferenceColour(background);
    const double contrast = crv415::ContrastRatio(colour, background);
    QVERIFY2(
        contrast >= 3,
        qPrintable(
            QStringLiteral("%1 on %2: %3:1").arg(colour.name(), background.name()).arg(contrast)));
    // No more than it takes, so that it stays beneath the module's own colours.
    QVERIFY2(contrast < 3.3 || background == QColor(0x76, 0x76, 0x76),
             qPrintable(QString::number(contrast)));
}

void TestComparison::contrastRatios_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("a colour on itself")
        << QColor(0x80, 0x40, 0x20) << QColor(0x80, 0x40, 0x20) << 1.0;
    // The colour the reference was drawn in before, on the default background: too faint.
    QTest::newRow("the old faint blue")
        << QColor(0xc2, 0xce, 0xe6) << QColor(0xef, 0xef, 0xef) << 1.38;
}

void TestComparison::contrastRatios() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY(std::abs(crv415::ContrastRatio(a, b) - ratio) < 0.05);
    QCOMPARE(crv415::ContrastRatio(a, b), crv415::ContrastRatio(b, a));
}

// Build A of the reload fixture changes in its UserInit everything a module can change; as the
// reference, none of it reaches the window or what the user's module reads.
void TestComparison::referenceStateStaysItsOwn() {
    const QString module = FixtureModule(QStringLiteral("all"));
    FixtureRecord *record = FixtureRecordOf(module);
    record->action = FIXTURE_ACT_READ_BACK;
    const int *readBack = record->readBack;
    MainWindowFixture w(module);
    const QString caption = w->windowTitle();
    const QColor background = w->Color();
    const QString shellLabels = w.controls.parameters.lblDisplayedShells0_->text() +
                                w.controls.parameters.lblDisplayedShells1_->text();
    w->Comparison().Locate(ModuleLocation{FixtureModule(QStringLiteral("reload_a"))});
    const uint64_t lines = crv415::PostedDebugMessageCount();
    w->Comparison().SetOn(true);
    w.grabSurface();
    QVERIFY(w->Comparison().IsOn());

    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->Color(), background);
    QCOMPARE(w->Points().pointRadius, crv415::PointEditor::kDefaultRadius);
    QCOMPARE(w->Points().hitRadius, crv415::PointEditor::kDefaultRadius);
    QCOMPARE(w.controls.parameters.lblDisplayedShells0_->text() +
                 w.controls.parameters.lblDisplayedShells1_->text(),
             shellLabels);
    QVERIFY(w.controls.parameters.chkDisplyPolyline->isChecked());
    QCOMPARE(QColor(readBack[0], readBack[1], readBack[2]), QColor(kRed));
    QCOMPARE(readBack[3], 1);

    // The reference reads back its own.
    crv415::ReferenceServices &reference = w->Comparison().Services();
    QVERIFY(!reference.GetDisplayPolyline());
    uint8_t red = 0, green = 0, blue = 0;
    reference.GetPaletteColor(red, green, blue, 2);
    QCOMPARE(QColor(red, green, blue), QColor(0, 160, 0));
    {
        const crv415::ScopedServiceHost scope(&reference);
        crv415::HostServices.DebugPrint("from the reference");
    }
    QCOMPARE(crv415::CurrentServiceHost() != &reference, true);
    QCOMPARE(crv415::PostedDebugMessageCount(), lines);
    record->action = FIXTURE_ACT_NOT;
}

void TestComparison::faultingReferenceTurnsComparisonOff_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("why");
    // A fault the guard in the reference's process catches keeps the process; any other ends
    // it, and the reference is started again in a new one (a line in Debug Output).
    QTest::addColumn<bool>("processEnds");
    const QString restart = QStringLiteral(
        " and its process ended. The module is started again: its own variables start over");
    QTest::newRow("a fault within the guard's reach")
        << "faulty_nli"
        << "the reference module's DrawNLI stopped: segmentation fault at address 0x0" << false;
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the sanitizer's allocator stands in for the C library's, and the
    // sanitizer reports these mistakes itself and ends the process with its own exit code.
    // Otherwise the C library's malloc debugging finds each at the module's own free().
    const QString damaged =
        QStringLiteral("the reference module's DrawNLI damaged the memory it allocated (free(): "
                       "invalid pointer)") +
        restart;
    QTest::newRow("heap overflow") << "heap_overflow_nli" << damaged << true;
    QTest::newRow("double free") << "double_free_nli" << damaged << true;
    QTest::newRow("wild write") << "wild_write_nli" << damaged << true;
#endif
    QTest::newRow("a thread's fault") << "thread_null_write_nli"
                                      << "in the reference module, a thread of the module crashed "
                                         "while DrawNLI ran: segmentation fault at address 0x0, "
                                         "at NullWrite+"
                                      << true;
    QTest::newRow("killed")
        << "killed_nli"
        << "the reference module's DrawNLI was stopped from outside (signal 9)" + restart << true;
}

// Whatever the reference does to its process, the window keeps its points and goes on.
void TestComparison::faultingReferenceTurnsComparisonOff() {
    QFETCH(QString, reference);
    QFETCH(QString, why);
    QFETCH(bool, processEnds);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w.click({300, 300});
    w.click({400, 350});
    w->Comparison().Locate(ModuleLocation{FixtureModule(reference)});
    const uint64_t lines = crv415::PostedDebugMessageCount();
    w->Comparison().SetOn(true);
    w.grabSurface();
    QVERIFY(!w->Comparison().IsOn());
    QVERIFY2(w->Comparison().Notice().startsWith(QStringLiteral("Comparison off: ") + why),
             qPrintable(w->Comparison().Notice()));
    QVERIFY(!w->Comparison().Notice().contains(QLatin1Char('\n')));
    // Further repaints call it no more: one line in Debug Output, no box.
    w.grabSurface();
    w.grabSurface();
    QTest::qWait(0);
    const uint64_t perFault = processEnds ? 2 : 1;
    QCOMPARE(crv415::PostedDebugMessageCount(), lines + perFault);
    QVERIFY(w.capture.messages.isEmpty());
    QVERIFY(w->Host().Suspension().isEmpty());
    QCOMPARE(w->Points().points.size(), size_t(2));

    // Turned on again, the routine runs again, and faults again.
    w->Comparison().SetOn(true);
    w.grabSurface();
    QVERIFY(!w->Comparison().IsOn());
    QTest::qWait(0);
    QCOMPARE(crv415::PostedDebugMessageCount(), lines + 2 * perFault);
    QVERIFY(w->isVisible());
}

// Started again, it would end again: it stays stopped, and each time the comparison is turned
// on it says why, until the file changes.
void TestComparison::referenceEndingInUserInitStaysStopped() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w->Comparison().Locate(ModuleLocation{FixtureModule(QStringLiteral("killed_userinit"))});
    const uint64_t lines = crv415::PostedDebugMessageCount();
    const QString why = QStringLiteral("Comparison off: the reference module's UserInit was "
                                       "stopped from outside (signal 9) and its process ended");
    for (int turn = 1; turn <= 2; ++turn) {
        w->Comparison().SetOn(true);
        w.grabSurface();
        QTest::qWait(50);
        QVERIFY(!w->Comparison().IsOn());
        QCOMPARE(w->Comparison().Notice(), why);
        QCOMPARE(crv415::PostedDebugMessageCount(), lines + uint64_t(turn));
    }
    QVERIFY(w.capture.messages.isEmpty());
}

void TestComparison::missingReferenceDisablesTheAction() {
    MainWindowFixture w(kReference);
    w->Comparison().Locate(ModuleLocation{MissingModule()});
    QAction *action = w->Comparison().Action();
    QVERIFY(!action->isEnabled());
    QVERIFY2(action->toolTip().contains(QStringLiteral("not found")),
             qPrintable(action->toolTip()));
    SessionState on = w->CaptureSession();
    on.compareWithReference = true;
    w->ApplySession(on, QStringLiteral("the test"));
    QVERIFY(!action->isChecked());
    // A file that is no module: the action goes off with the reason.
    w->Comparison().Locate(ModuleLocation{QStringLiteral(CRV415_NOT_A_MODULE)});
    QVERIFY(action->isEnabled());
    action->trigger();
    QVERIFY(!action->isChecked());
    QVERIFY(!action->isEnabled());
    QVERIFY2(action->toolTip().startsWith(QStringLiteral("The reference module cannot be used: ")),
             qPrintable(action->toolTip()));
}

QTEST_MAIN(TestComparison)
#include "tst_comparison.moc"
