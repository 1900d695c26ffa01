// The parameter panels of each algorithm, the slider and check-box handlers,
// the displayed-shell range and its labels, and what the module reads of them
// through the services.
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>

using crv415::test::FixtureModule;
using crv415::test::FixtureRecordOf;
using crv415::test::MainWindowFixture;

namespace {

// The values serve as indexes into the window's algorithm list and are compared with the routine
// number that the module records, so their order must match both.
enum Algorithm { NLI, BB, Midpoint, Polynomial, CubicSpline, BSpline };

// The main window with the recording module of all six routines; NLI is
// selected. The module does what action asks (FixtureAction) in UserInit and every drawing
// routine.
struct Window {
    explicit Window(FixtureAction action = FIXTURE_ACT_NOT)
        : record(FixtureRecordOf(FixtureModule(QStringLiteral("all")))) {
        // Set before the window is made, because the module's UserInit already looks at it while
        // the window starts up.
        record->action = action;
        fixture = std::make_unique<MainWindowFixture>(FixtureModule(QStringLiteral("all")));
        // Copies the layout so that tests can write w.controls. The widgets it refers to belong to
        // the window and go with it.
        controls = fixture->controls;
    }
    // Runs before the fixture is destroyed. The record outlasts this window's use of it, so an
    // action left set would carry over to the next test.
    ~Window() { record->action = FIXTURE_ACT_NOT; }
    // A copy would reset the shared action in its destructor while the first window is still in
    // use.
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    TfrmCRV415 *operator->() const { return fixture->window.get(); }
    // Goes through the menu action, as a user's choice does, so whatever is connected to it runs
    // too.
    void choose(int algorithm) const {
        fixture->window->Algorithms().Items()[algorithm]->trigger();
    }
    int draws() const { return crv415::test::TotalDraws(*record); }
    // The draw count once the repaints already requested have run: no call
    // for 50 ms. A window that keeps repainting gives up after a second.
    int settledDraws() const {
        // Twenty rounds of 50 ms make up the second. A round in which the count stands still ends
        // the wait early.
        for (int round = 0; round < 20; ++round) {
            const int seen = draws();
            QTest::qWait(50);
            if (draws() == seen) {
                return seen;
            }
        }
        return draws();
    }
    // Paints before it returns, so a test can read the module's record on the next line without
    // waiting.
    void repaint() const { fixture->surface()->repaint(); }

    FixtureRecord *record;
    std::unique_ptr<MainWindowFixture> fixture;
    crv415::FrmCRV415Layout controls;
};

// Gives the texts in a fixed order, low end, middle, high end and current value, which the
// expected lists in the data functions follow.
QStringList RangeLabels(const Window &w) {
    return {w.controls.parameters.lblDisplayedShells0_->text(),
            w.controls.parameters.lblDisplayedShellsHalf_->text(),
            w.controls.parameters.lblDisplayedShells1_->text(),
            w.controls.parameters.lblTShellCount->text()};
}

} // namespace

// The tests change a control or call a handler, then look at labels, panels and the number of
// routine calls. Tests that expect a repaint, or none, take settledDraws() first, so that repaints
// asked for earlier are not counted.
class TestParameters : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void panels_data();
    void panels();
    void tCountRules_data();
    void tCountRules();
    void controlsUpdateLabelsAndRepaint_data();
    void controlsUpdateLabelsAndRepaint();
    void shellRange_data();
    void shellRange();
    void startUpRange_data();
    void startUpRange();
    void nliResetsRangeOthersKeepIt();
    void routineRelabelsWithoutRepaintLoop();
    void endpointContinuityLocksKnotEntry_data();
    void endpointContinuityLocksKnotEntry();
    void serviceReaders_data();
    void serviceReaders();
};

// The default locale is shared by the whole process, and some rows set a German one. Starting from
// C keeps the expected decimal points independent of the machine.
void TestParameters::init() {
    QLocale::setDefault(QLocale::c());
}

// QtTest calls this after a failed row too, so a German row that stops early does not affect the
// next one.
void TestParameters::cleanup() {
    QLocale::setDefault(QLocale::c());
}

// The column from is the algorithm chosen first. It differs from the tested one in at least one
// panel, so the second choice has to hide or show something.
void TestParameters::panels_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<bool>("tSlices");
    QTest::addColumn<bool>("tShell");
    QTest::addColumn<bool>("kCount");
    QTest::addColumn<bool>("bSpline");
    QTest::addColumn<bool>("knots");
    QTest::addColumn<QString>("method");

    // Midpoint shows the levels panel and neither T panel. Going on to NLI must therefore turn all
    // three round.
    QTest::newRow("NLI after Midpoint: T values and shell")
        << int(Midpoint) << int(NLI) << true << true << false << false << false << " Method: NLI";
    QTest::newRow("BB after B-Spline: T values only")
        << int(BSpline) << int(BB) << true << false << false << false << false << " Method: BB";
    QTest::newRow("Midpoint after B-Spline: levels only")
        << int(BSpline) << int(Midpoint) << false << false << true << false << false
        << " Method: Midpoint Subdivision";
    QTest::newRow("Polynomial after Midpoint: T values only")
        << int(Midpoint) << int(Polynomial) << true << false << false << false << false
        << " Method: Polynomial";
    QTest::newRow("Cubic Spline after B-Spline: T values only")
        << int(BSpline) << int(CubicSpline) << true << false << false << false << false
        << " Method: Cubic Spline";
    // The one algorithm here with the degree panel and the knot bar. The levels panel left by
    // Midpoint has to go.
    QTest::newRow("B-Spline after Midpoint: T values, shell, degree and knot bar")
        << int(Midpoint) << int(BSpline) << true << true << false << true << true
        << " Method: B-Spline";
}

void TestParameters::panels() {
    QFETCH(int, from);
    QFETCH(int, algorithm);
    Window w;
    w.choose(from);
    w.choose(algorithm);
    QTEST(w.controls.parameters.pnlTSlices->isVisible(), "tSlices");
    QTEST(w.controls.parameters.pnlTShell->isVisible(), "tShell");
    QTEST(w.controls.parameters.pnlKCount->isVisible(), "kCount");
    QTEST(w.controls.parameters.pnlBSpline->isVisible(), "bSpline");
    QTEST(w.controls.knots.pnlKnots->isVisible(), "knots");
    // The polyline switch applies to each of the algorithms, so its panel stays visible throughout
    // and needs no column.
    QVERIFY(w.controls.parameters.pnlPolyline->isVisible());
    QTEST(w->StatusText(0), "method");
    w.repaint();
    // Besides the panels, the choice must also change which drawing routine the next repaint
    // calls.
    QCOMPARE(w.record->lastRoutine, algorithm);
}

// Below 20 T values the shell slider's maximum is the T count minus 1, from 20 on it is the count
// itself. The label shows position / maximum, because the range at start is 0 to 1.
void TestParameters::tCountRules_data() {
    QTest::addColumn<int>("shell");
    QTest::addColumn<int>("tCount");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");

    // The maximum becomes 0 here, so a plain position / maximum would be 0 / 0. The label must
    // still read 0.00.
    QTest::newRow("T 1: shell maximum 0, position 0, label 0.00") << 50 << 1 << 0 << 0 << "0.00";
    QTest::newRow("T 19: maximum 18, position 50 drops to 18") << 50 << 19 << 18 << 18 << "1.00";
    // The first count on the other side of the rule: 19 gives 18, but 20 gives 20. Position 50 is
    // cut down to the new maximum in both rows, which is the end of the range, 1.00.
    QTest::newRow("T 20: maximum 20, no step down from 20 on") << 50 << 20 << 20 << 20 << "1.00";
    QTest::newRow("T 100 to 30 with shell 50: position and maximum 30, label 1.00")
        << 50 << 30 << 30 << 30 << "1.00";
    // 50 / 99 is 0.50505..., which rounds to 0.51. The position itself is below the new maximum
    // and stays.
    QTest::newRow("T 99 keeps position 50: 50 of 99 shows 0.51") << 50 << 99 << 99 << 50 << "0.51";
    // 0.125 is exact in binary, so this is a true tie. Rounding half to even would give 0.12.
    QTest::newRow("5 of 40 is 0.125 and rounds up to 0.13") << 5 << 40 << 40 << 5 << "0.13";
    // A count of 19 sets the maximum to 18, so the label is 5 / 18 = 0.277..., not 5 / 19 =
    // 0.263...
    QTest::newRow("5 of 18 shows 0.28") << 5 << 19 << 18 << 5 << "0.28";
}

void TestParameters::tCountRules() {
    QFETCH(int, shell);
    QFETCH(int, tCount);
    Window w;
    // Set while the maximum is still the one from start-up, so that the change of the T count
    // below is what cuts the position down.
    w.controls.parameters.sliderTShell->setValue(shell);
    const int before = w.settledDraws();
    w.controls.parameters.sliderTCount->setValue(tCount);
    QCOMPARE(w.controls.parameters.lblTValueCount->text(), QString::number(tCount));
    QTEST(w.controls.parameters.sliderTShell->maximum(), "maximum");
    QTEST(w.controls.parameters.sliderTShell->value(), "position");
    QTEST(w.controls.parameters.lblTShellCount->text(), "label");
    // The slider asks for a repaint that comes through the event loop, hence the waiting check
    // against the settled count.
    QTRY_VERIFY(w.draws() > before);
}

void TestParameters::controlsUpdateLabelsAndRepaint_data() {
    QTest::addColumn<QString>("control");
    // A slider position or a check state; with a key, the key pressed on it.
    QTest::addColumn<int>("value");
    // Zero means that no key is pressed and value is used. In the rows with a key, value is
    // ignored.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    QTest::newRow("T values 57 shows 57") << "sliderTCount" << 57 << 0 << "lblTValueCount"
                                          << "57";
    QTest::newRow("shell 25 of 100 shows 0.25") << "sliderTShell" << 25 << 0 << "lblTShellCount"
                                                << "0.25";
    QTest::newRow("degree 10 shows 10") << "sliderDegree" << 10 << 0 << "lblDegreeCount"
                                        << "10";
    QTest::newRow("degree 1 shows 1") << "sliderDegree" << 1 << 0 << "lblDegreeCount"
                                      << "1";
    // An arrow key moves by the single step, from the initial degree 3 to 4.
    QTest::newRow("right arrow moves degree 3 to 4")
        << "sliderDegree" << 0 << int(Qt::Key_Right) << "lblDegreeCount"
        << "4";
    QTest::newRow("levels 1 shows 1") << "sliderKCount" << 1 << 0 << "lblKCount"
                                      << "1";
    QTest::newRow("levels 10 shows 10") << "sliderKCount" << 10 << 0 << "lblKCount"
                                        << "10";
    // A page key moves by the page step, which the expected 5 to 3 fixes at 2.
    QTest::newRow("page down moves levels 5 to 3")
        << "sliderKCount" << 0 << int(Qt::Key_PageDown) << "lblKCount"
        << "3";
    // For check boxes the value is the new state, 0 for off. The empty label name skips the text
    // check and leaves the repaint to be tested.
    QTest::newRow("Display Shells off repaints") << "chkDisplayShells" << 0 << 0 << ""
                                                 << "";
    QTest::newRow("Endpoint Continuity on repaints") << "chkEPContinuity" << 1 << 0 << ""
                                                     << "";
}

void TestParameters::controlsUpdateLabelsAndRepaint() {
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, key);
    QFETCH(QString, label);
    Window w;
    w.choose(BSpline);
    const int before = w.settledDraws();
    // The lookup goes by type and object name. It gives null for a check box's name, which leads
    // to the other branch.
    if (auto *slider = w->findChild<QSlider *>(control)) {
        if (key) {
            QTest::keyClick(slider, static_cast<Qt::Key>(key));
        } else {
            slider->setValue(value);
        }
    } else {
        auto *box = w->findChild<QCheckBox *>(control);
        QVERIFY(box);
        // A box already in the wanted state would send no signal on setChecked(), and the repaint
        // awaited below would not come. This guards against a row that changes nothing.
        QVERIFY(box->isChecked() != (value != 0));
        box->setChecked(value != 0);
    }
    if (!label.isEmpty()) {
        auto *shown = w->findChild<QLabel *>(label);
        QVERIFY(shown);
        QTEST(shown->text(), "text");
    }
    QTRY_VERIFY(w.draws() > before);
}

// The value label shows low + (high - low) * position / maximum with two decimals. The middle
// label is the mean of the two ends, without trailing zeros.
void TestParameters::shellRange_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("tCount");
    QTest::addColumn<int>("shell");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // Low, middle and high end labels, and the value label.
    QTest::addColumn<QStringList>("labels");
    // The value label once the slider is moved to 0 afterwards.
    QTest::addColumn<QString>("atZero");

    QTest::newRow("(2, 5) at 50 of 100: 2, 3.5, 5 and 3.50")
        << "C" << 100 << 50 << 2 << 5 << QStringList{"2", "3.5", "5", "3.50"} << "2.00";
    // A falling range is allowed: 5 + (2 - 5) * 10 / 20 = 3.5. The ends keep the order in which
    // they were given.
    QTest::newRow("(5, 2) at 10 of 20 runs backwards: 3.50")
        << "C" << 20 << 10 << 5 << 2 << QStringList{"5", "3.5", "2", "3.50"} << "5.00";
    QTest::newRow("(5, 2) at 20 of 20 ends at 2.00")
        << "C" << 20 << 20 << 5 << 2 << QStringList{"5", "3.5", "2", "2.00"} << "5.00";
    // 3 + 4 * 25 / 100 = 4, shown as 4.00. The middle label shows plain 5, since decimals appear
    // there only when needed.
    QTest::newRow("(3, 7) at 25 of 100 shows 4.00 and a whole midpoint 5")
        << "C" << 100 << 25 << 3 << 7 << QStringList{"3", "5", "7", "4.00"} << "3.00";
    QTest::newRow("(-1, 0) has the midpoint -0.5")
        << "C" << 100 << 50 << -1 << 0 << QStringList{"-1", "-0.5", "0", "-0.50"} << "-1.00";
    // T 1 makes the maximum 0. Dividing by 1 instead gives 4 + 4 * 0 / 1 = 4, the low end.
    QTest::newRow("maximum 0 at T 1 counts as 1")
        << "C" << 1 << 0 << 4 << 8 << QStringList{"4", "6", "8", "4.00"} << "4.00";
    // The labels are written with a decimal comma here. The handler reads the ends back from the
    // labels, so it must cope with them under this locale too.
    QTest::newRow("German decimal comma: (2, 5) shows 3,5 and 3,50")
        << "de_DE" << 100 << 50 << 2 << 5 << QStringList{"2", "3,5", "5", "3,50"} << "2,00";
}

// The range lives in the end labels: the shell slider's handler reads it back
// from there. Relabelling neither moves the slider nor repaints.
void TestParameters::shellRange() {
    QFETCH(QString, locale);
    QFETCH(int, tCount);
    QFETCH(int, shell);
    QFETCH(int, low);
    QFETCH(int, high);
    // Set before the window is built, so that its first labels already use the locale. cleanup()
    // puts C back.
    QLocale::setDefault(QLocale(locale));
    Window w;
    // The T count comes first because it sets the shell slider's maximum, and a position set
    // earlier could be cut down by it.
    w.controls.parameters.sliderTCount->setValue(tCount);
    w.controls.parameters.sliderTShell->setValue(shell);
    const int maximum = w.controls.parameters.sliderTShell->maximum();
    const int before = w.settledDraws();

    w->Parameters().SetShellRange(low, high);
    QTEST(RangeLabels(w), "labels");
    QCOMPARE(w.controls.parameters.sliderTShell->value(), shell);
    QCOMPARE(w.controls.parameters.sliderTShell->maximum(), maximum);
    // No repaint may follow from the relabelling: the settled count has to be the same as before.
    QCOMPARE(w.settledDraws(), before);

    // Moves the slider after the relabelling, so the handler must work with the new range;
    // position 0 has to show its low end. In the T 1 row the slider is at 0 already, and the label
    // from before is compared.
    w.controls.parameters.sliderTShell->setValue(0);
    QTEST(w.controls.parameters.lblTShellCount->text(), "atZero");
}

void TestParameters::startUpRange_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("labels");
    // The start range is 0 to 1 with the slider at 50 of 100, which gives 0.5 in the middle and
    // 0.50 as the value.
    QTest::newRow("C: 0, 0.5, 1 and 0.50") << "C" << QStringList{"0", "0.5", "1", "0.50"};
    QTest::newRow("German: 0, 0,5, 1 and 0,50") << "de_DE" << QStringList{"0", "0,5", "1", "0,50"};
}

void TestParameters::startUpRange() {
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Window w;
    QTEST(RangeLabels(w), "labels");
}

void TestParameters::nliResetsRangeOthersKeepIt() {
    Window w;
    w->Parameters().SetShellRange(2, 5);
    const QStringList relabelled{"2", "3.5", "5", "3.50"};
    const QStringList reset{"0", "0.5", "1", "0.50"};

    // Another algorithm leaves the range as it was set, even though the panels change.
    w.choose(BSpline);
    QCOMPARE(RangeLabels(w), relabelled);
    QVERIFY(w.controls.parameters.pnlBSpline->isVisible());
    QVERIFY(w.controls.knots.pnlKnots->isVisible());

    // NLI puts the range back to 0 to 1 and hides what B-Spline had shown. The slider stays at 50
    // of 100, hence 0.50.
    w.choose(NLI);
    QCOMPARE(RangeLabels(w), reset);
    QVERIFY(!w.controls.parameters.pnlBSpline->isVisible());
    QVERIFY(!w.controls.knots.pnlKnots->isVisible());
    QVERIFY(w.controls.parameters.pnlTSlices->isVisible());
    QVERIFY(w.controls.parameters.pnlTShell->isVisible());

    // Choosing NLI while it is selected runs every step again.
    w->Parameters().SetShellRange(2, 5);
    w.choose(NLI);
    QCOMPARE(RangeLabels(w), reset);
}

// The labels change on every call of the routine; a relabelling that asked
// for a repaint would never come to rest.
void TestParameters::routineRelabelsWithoutRepaintLoop() {
    Window w(FIXTURE_ACT_RELABEL_BSPLINE);
    // A reference, not a copy: the counter grows with each relabelling call, and the labels below
    // are compared with its latest value.
    const int &relabelCalls = w.record->relabelCalls;
    w.choose(BSpline);
    QTRY_VERIFY(relabelCalls > 0);
    const int before = w.settledDraws();
    // Two settled counts taken one after the other must agree. If relabelling led to a repaint,
    // the draw count would keep growing between them.
    QCOMPARE(w.settledDraws(), before);
    // The labels show a range from n to n + 10 after call n, with the slider halfway. For n = 3
    // that is 3, 8, 13 and 8.00.
    QCOMPARE(RangeLabels(w),
             (QStringList{QString::number(relabelCalls), QString::number(relabelCalls + 5),
                          QString::number(relabelCalls + 10),
                          QString::number(relabelCalls + 5) + QStringLiteral(".00")}));
}

void TestParameters::endpointContinuityLocksKnotEntry_data() {
    QTest::addColumn<bool>("uncheckAgain");
    QTest::newRow("checked disables edit, button and label") << false;
    QTest::newRow("unchecked again enables all three") << true;
}

void TestParameters::endpointContinuityLocksKnotEntry() {
    QFETCH(bool, uncheckAgain);
    Window w;
    w.choose(BSpline);
    w.controls.knots.editKnot->setText(QStringLiteral("0, 1, 1, 3"));
    // Takes the text over into the knot list first, so that there are knots which the check box
    // could wrongly drop.
    w.controls.knots.btnSetKnots->click();
    const std::vector<int32_t> knots{0, 1, 1, 3};
    QCOMPARE(w->Knots().knots, knots);

    w.controls.parameters.chkEPContinuity->setChecked(true);
    if (uncheckAgain) {
        w.controls.parameters.chkEPContinuity->setChecked(false);
    }
    // Entry is open exactly when the box ended up unchecked.
    const bool enabled = uncheckAgain;
    QCOMPARE(w.controls.knots.editKnot->isEnabled(), enabled);
    QCOMPARE(w.controls.knots.btnSetKnots->isEnabled(), enabled);
    QCOMPARE(w.controls.knots.lblKnot->isEnabled(), enabled);
    // Locking concerns the controls alone. The stored knots and the text in the edit are still
    // there in both rows.
    QCOMPARE(w->Knots().knots, knots);
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0, 1, 1, 3"));
}

void TestParameters::serviceReaders_data() {
    QTest::addColumn<int>("tCount");
    // -1 leaves the shell slider where the T values put it.
    QTest::addColumn<int>("shell");
    QTest::addColumn<int>("kCount");
    QTest::addColumn<int>("degree");
    QTest::addColumn<bool>("displayShells");
    QTest::addColumn<bool>("epContinuity");
    QTest::addColumn<bool>("relabel");
    QTest::addColumn<int>("tShell");

    QTest::newRow("initial values") << 100 << -1 << 5 << 3 << true << false << false << 50;
    // T 7 gives the shell slider a maximum of 6, so position 3 fits and is kept. Each of the other
    // values differs from its initial one, which a reader returning defaults would not survive.
    QTest::newRow("every control moved") << 7 << 3 << 10 << 1 << false << true << false << 3;
    QTest::newRow("T 1 forces the shell to 0") << 1 << -1 << 5 << 3 << true << false << false << 0;
    // The slider starts at 50, and the maximum for 19 T values is 18, so the module reads 18
    // without the shell having been set.
    QTest::newRow("T 19 clamps the shell to 18")
        << 19 << -1 << 2 << 9 << true << true << false << 18;
    // The label shows 100 + 100 * 25 / 100 = 125.00, while the service hands out the slider
    // position 25. A module has to scale it to the range itself.
    QTest::newRow("raw position 25, not the shown 125.00 of range (100, 200)")
        << 100 << 25 << 5 << 3 << true << false << true << 25;
}

void TestParameters::serviceReaders() {
    QFETCH(int, tCount);
    QFETCH(int, shell);
    QFETCH(int, kCount);
    QFETCH(int, degree);
    QFETCH(bool, displayShells);
    QFETCH(bool, epContinuity);
    QFETCH(bool, relabel);
    Window w(FIXTURE_ACT_READ_PARAMETERS);
    // Comes before the shell position, because the T count fixes the maximum that the position is
    // held to.
    w.controls.parameters.sliderTCount->setValue(tCount);
    if (shell >= 0) {
        w.controls.parameters.sliderTShell->setValue(shell);
    }
    w.controls.parameters.sliderKCount->setValue(kCount);
    w.controls.parameters.sliderDegree->setValue(degree);
    w.controls.parameters.chkDisplayShells->setChecked(displayShells);
    w.controls.parameters.chkEPContinuity->setChecked(epContinuity);
    if (relabel) {
        w->Parameters().SetShellRange(100, 200);
        QCOMPARE(w.controls.parameters.lblTShellCount->text(), QStringLiteral("125.00"));
    }

    // -1 is no valid result for any of the six readings, so one that the module does not fill in
    // fails its check. The values are set just before the repaint, so earlier calls cannot have
    // supplied them.
    w.record->readings = FixtureReadings{-1, -1, -1, -1, -1, -1};
    w.repaint();
    const FixtureReadings &readings = w.record->readings;
    QCOMPARE(readings.tCount, tCount);
    QCOMPARE(readings.kCount, kCount);
    QCOMPARE(readings.degree, degree);
    // Compared with the table, not with shell: that variable may be -1, and the slider may have
    // been cut down by its maximum.
    QTEST(readings.tShell, "tShell");
    // The services return the check boxes as integers, 1 for checked and 0 for unchecked.
    QCOMPARE(readings.displayShells, displayShells ? 1 : 0);
    QCOMPARE(readings.epContinuity, epContinuity ? 1 : 0);
}

QTEST_MAIN(TestParameters)
#include "tst_parameters.moc"
