// What assistive technology reads of the windows, asked in the process: every control's name
// and description, the sliders' values as their labels show them, the drawing area and the
// Debug Output window. tests/e2e/e2e-atspi.py reads the same over AT-SPI.
#include "debugoutput/tfrmdebugmain.h"
#include "editor/parameterpanel.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

// Returns the interface Qt keeps for the object, creating it on first request. Qt's accessibility
// cache owns it, so callers must not delete it, and it goes away with the object. A null result is
// possible, so check it before use where the control may be missing.
QAccessibleInterface *Of(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// Each test builds its own window fixture, so slider positions, ranges and points set in one test
// can't leak into another.
class TestAccessible : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsNamedAndDescribed();
    void slidersReadAsTheirLabels_data();
    void slidersReadAsTheirLabels();
    void shellSliderFollowsItsRange();
    void drawingAreaAndDebugWindow();
};

void TestAccessible::everyControlIsNamedAndDescribed() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    TfrmDebugMain debug;
    // Pairs each widget with the exact name a reader must announce. A control added to the window
    // is checked only once it has a row here.
    const std::pair<QWidget *, const char *> controls[] = {
        {w.controls.parameters.sliderTCount, "T values"},
        {w.controls.parameters.sliderTShell, "Displayed shell"},
        {w.controls.parameters.chkDisplayShells, "Display Shells"},
        {w.controls.parameters.sliderDegree, "Degree"},
        {w.controls.parameters.chkEPContinuity, "Endpoint Continuity"},
        {w.controls.parameters.sliderKCount, "Approximation levels"},
        {w.controls.parameters.chkDisplyPolyline, "Display Polyline"},
        {w.controls.knots.editKnot, "Knot sequence"},
        {w.controls.knots.btnSetKnots, "Set Knots"},
        {debug.spnDebugLevel, "Debug level"},
    };
    for (const auto &[control, name] : controls) {
        QAccessibleInterface *accessible = Of(control);
        // Stops the test before the null pointer would be dereferenced below.
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QString::fromLatin1(name));
        const QString description = accessible->text(QAccessible::Description);
        // More than ten characters rules out an empty or token description. The name is passed as
        // the message because a failure inside the loop wouldn't otherwise tell which control it
        // was.
        QVERIFY2(description.size() > 10, name);
        // Hovering tells the same.
        QCOMPARE(control->toolTip(), description);
    }
}

// The position is the slider's own integer, while text, value and maximum are what a reader gets.
// They differ for the shell slider: position 75 reads as "0.75" and 0.75, with a maximum of 1.
void TestAccessible::slidersReadAsTheirLabels_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("maximum");
    QTest::newRow("T values") << "sliderTCount" << 40 << "40" << 40.0 << 100.0;
    QTest::newRow("shell at its start") << "sliderTShell" << 50 << "0.50" << 0.5 << 1.0;
    QTest::newRow("shell at three quarters") << "sliderTShell" << 75 << "0.75" << 0.75 << 1.0;
    QTest::newRow("degree") << "sliderDegree" << 7 << "7" << 7.0 << 10.0;
    QTest::newRow("levels") << "sliderKCount" << 2 << "2" << 2.0 << 10.0;
}

void TestAccessible::slidersReadAsTheirLabels() {
    QFETCH(QString, slider);
    QFETCH(int, position);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // Looks the slider up by object name, so the strings in the data rows must match the widgets'
    // object names.
    auto *control = w->findChild<QSlider *>(slider);
    QVERIFY(control);
    control->setValue(position);
    QAccessibleInterface *accessible = Of(control);
    QCOMPARE(accessible->role(), QAccessible::Slider);
    QTEST(accessible->text(QAccessible::Value), "text");
    QAccessibleValueInterface *value = accessible->valueInterface();
    QVERIFY(value);
    QTEST(value->currentValue().toDouble(), "value");
    QTEST(value->maximumValue().toDouble(), "maximum");
}

// The module sets the ends the shell label reads; a reader setting a value moves the slider.
void TestAccessible::shellSliderFollowsItsRange() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // The ends 2 and 6 span 4, which the slider divides into 100 steps, hence the smallest step of
    // 4 / 100 = 0.04 below.
    w->Parameters().SetShellRange(2, 6);
    QAccessibleValueInterface *value = Of(w.controls.parameters.sliderTShell)->valueInterface();
    QCOMPARE(value->minimumValue().toDouble(), 2.0);
    QCOMPARE(value->maximumValue().toDouble(), 6.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 0.04);
    // Goes the opposite way, from value to position: (5 - 2) / 4 = 0.75 of the range, which is
    // position 75.
    value->setCurrentValue(5.0);
    QCOMPARE(w.controls.parameters.sliderTShell->value(), 75);
    // Compared with the label itself rather than a literal, so the spoken and the visible text
    // can't drift apart.
    QCOMPARE(Of(w.controls.parameters.sliderTShell)->text(QAccessible::Value),
             w.controls.parameters.lblTShellCount->text());
    QCOMPARE(value->currentValue().toDouble(), 5.0);
}

void TestAccessible::drawingAreaAndDebugWindow() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    QAccessibleInterface *area = Of(w.surface());
    QCOMPARE(area->role(), QAccessible::Graphic);
    QCOMPARE(area->text(QAccessible::Name), QStringLiteral("Drawing area"));
    QCOMPARE(area->text(QAccessible::Description), QStringLiteral("No control points"));
    w.click({300, 300});
    w.click({400, 250});
    // The same interface is asked again, so the description must reflect the current points. The
    // second click adds a point yet leaves the first one chosen.
    QCOMPARE(area->text(QAccessible::Description),
             QStringLiteral("2 control points; point 1 of 2 chosen, at 300, 300"));
    // In the window's tree, under the main window.
    QCOMPARE(area->parent()->object(), w.window.get());

    TfrmDebugMain debug;
    QCOMPARE(Of(&debug)->role(), QAccessible::Window);
    QCOMPARE(Of(&debug)->text(QAccessible::Name), QStringLiteral("Debug Output"));
}

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
