// Debug > Toggle output in the main window, the Debug Output window's close
// box, and the main window's shortcuts while the Debug Output window is the
// active one.
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"

#include <QAction>
#include <QTest>

using crv415::test::MainWindowFixture;
using crv415::test::MissingModule;

namespace {

// Both windows, created in the program's order.
struct BothWindows {
    // Members are built in declaration order, whatever this list says, so main has to stay
    // declared above debug; on destruction debug goes first.
    BothWindows() : main(MissingModule()), debug(std::make_unique<TfrmDebugMain>()) {}
    void toggle() { QTest::keyClick(main.window.get(), Qt::Key_T, Qt::ControlModifier); }
    bool marked() const { return main.controls.actDebugToggleOutput->isChecked(); }

    MainWindowFixture main;
    std::unique_ptr<TfrmDebugMain> debug;
};

} // namespace

class TestDebugToggle : public QObject {
    Q_OBJECT

private slots:
    void toggleShowsAndHides();
    void closeBoxHidesAndLeavesTheMark();
    void shortcutsActFromTheDebugWindow();
};

void TestDebugToggle::toggleShowsAndHides() {
    BothWindows w;
    QVERIFY(!w.debug->isVisible());
    QVERIFY(!w.marked());
    w.toggle();
    QVERIFY(w.debug->isVisible());
    QVERIFY(w.marked());
    w.toggle();
    QVERIFY(!w.debug->isVisible());
    QVERIFY(!w.marked());
    // Goes through the action itself instead of the key, with the same result.
    w.main.controls.actDebugToggleOutput->trigger();
    QVERIFY(w.debug->isVisible());
}

void TestDebugToggle::closeBoxHidesAndLeavesTheMark() {
    BothWindows w;
    w.toggle();
    QVERIFY(w.debug->close());
    QVERIFY(!w.debug->isVisible());
    QVERIFY(w.marked());
    // The close box left the action checked, so this toggle only unchecks it and the window stays
    // hidden. It takes a second toggle to check the action and show the window again.
    w.toggle();
    QVERIFY(!w.marked());
    QVERIFY(!w.debug->isVisible());
    w.toggle();
    QVERIFY(w.marked());
    QVERIFY(w.debug->isVisible());
}

void TestDebugToggle::shortcutsActFromTheDebugWindow() {
    BothWindows w;
    // Gives the drawing a point, so that the count of 0 further down shows the shortcut at work.
    w.main.click(QPoint(300, 100));
    w.toggle();
    QVERIFY(QTest::qWaitForWindowExposed(w.debug.get()));
    w.debug->activateWindow();
    w.debug->mmoMessages->setFocus();
    // Without a timestamp the line is predictable: the number 1 and the text give "1: kept".
    w.debug->SetShowTimestamps(false);
    w.debug->AddMessage(QStringLiteral("kept"), 1);
    w.debug->mmoMessages->SelectAll();
    // The key goes to the text box while all its text is selected, yet it has to clear the main
    // window's points and leave the text as it was, which the last check confirms.
    QTest::keyClick(w.debug->mmoMessages, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.main->Points().GetPointCount(), 0);
    QCOMPARE(w.main->StatusText(1), QStringLiteral(" Points: 0"));
    QTest::keyClick(w.debug->mmoMessages, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!w.marked());
    QVERIFY(!w.debug->isVisible());
    QCOMPARE(w.debug->mmoMessages->toPlainText(), QStringLiteral("1: kept"));
}

QTEST_MAIN(TestDebugToggle)
#include "tst_debugtoggle.moc"
