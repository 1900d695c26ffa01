// The knot bar in the window: the key filter on real key presses, Enter and
// "Set Knots", the rewrite, pasted text, Endpoint Continuity, and the knots
// served after lengthening.
#include "testsupport.h"
#include "usercode/hostservices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

// B-Spline shows the knot bar.
void ChooseBSpline(MainWindowFixture &w) {
    // Index 5 is the last of the six routines that the "all" fixture module lists, so a caller
    // must build its window with that module.
    w->Algorithms().Items().at(5)->trigger();
    // A failed check in this helper returns from the helper alone: the calling test is marked as
    // failed but runs on.
    QVERIFY(w.controls.knots.pnlKnots->isVisible());
    w.controls.knots.editKnot->setFocus();
    // Focus arrives through the event loop, not at the call above, so the check retries until the
    // edit has it. Key presses sent earlier would test an unfocused edit.
    QTRY_VERIFY(w.controls.knots.editKnot->hasFocus());
}

} // namespace

// Each test builds its own window, so neither knots nor typed text carry over from one test or
// data row to the next. The clipboard is shared, though, and a test that reads it has to set or
// clear it first. A slot ending in _data fills the rows for the slot of the same name.
class TestKnotBar : public QObject {
    Q_OBJECT

private slots:
    void typedCharactersAreFiltered();
    void editingKeysEditAsX11SendsThem_data();
    void editingKeysEditAsX11SendsThem();
    void enterAppliesAndIsDiscarded();
    void enterOnTheButtonApplies();
    void setKnots_data();
    void setKnots();
    void pastedTextIsNotFiltered();
    void longPastedTextIsAppliedWhole();
    void knotsLengthenForTheModuleOnly();
    void endpointContinuityLocksTheBar();
};

void TestKnotBar::typedCharactersAreFiltered() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    // The filter lets digits, space, comma and minus through. Of these eleven characters a, +, the
    // full stop, x and the quote are dropped, which leaves "1 2,-3".
    QTest::keyClicks(w.controls.knots.editKnot, QStringLiteral("1a 2,+-3.x\""));
    for (const QString &typed :
         {QStringLiteral("\u00e9"), QStringLiteral("\u4e00"), QStringLiteral("\x01")}) {
        // The event is built by hand with an unknown key, so the filter can judge it by its text
        // alone: a Latin-1 letter, a character beyond Latin-1 and a control character. None of
        // them may show up in the comparison below.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(w.controls.knots.editKnot, &press);
    }
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("1 2,-3"));
    // Tab moves on to the next control instead of being swallowed.
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Tab);
    QTRY_VERIFY(!w.controls.knots.editKnot->hasFocus());
    w.controls.knots.editKnot->setFocus();
    QTRY_VERIFY(w.controls.knots.editKnot->hasFocus());
    // Puts the cursor behind the last character without selecting anything, so Backspace takes
    // just the 3 and leaves "1 2,-".
    w.controls.knots.editKnot->end(false);
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Backspace);
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("1 2,-"));
    // Editing keys without a character still work.
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Home);
    // With the cursor at the start, Delete takes the leading 1 and keeps the space after it.
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Delete);
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral(" 2,-"));
    // Typing and editing alone apply nothing: the knots change on Enter or on the button.
    QVERIFY(w->Knots().knots.empty());
}

// X11 sends Delete with the text "\x7f", Backspace with "\b" and Ctrl+Z with "\x1a": the
// keys must still edit, although their texts are control characters.
void TestKnotBar::editingKeysEditAsX11SendsThem_data() {
    // Every row starts from the typed text "12,34". With selected at 0 the cursor stands at
    // position 2, between the 2 and the comma; otherwise that many characters are selected from
    // position 1 on.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("clipboard");
    const QString del = QStringLiteral("\x7f");
    // From position 2 Delete removes the comma behind the cursor, and the cursor stays where it
    // is.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << del << 0 << "1234"
                            << 2 << "";
    // Two characters selected from position 1 are "2,": removing them leaves "134" with the cursor
    // at 1. The clipboard stays empty, unlike in the next row, where Shift makes the same key a
    // cut.
    QTest::newRow("Delete with a selection")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << del << 2 << "134" << 1 << "";
    QTest::newRow("Shift+Delete cuts")
        << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ShiftModifier) << del << 2 << "134" << 1
        << "2,";
    // Backspace removes the 2 before the cursor, which moves back from 2 to 1.
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers()
                               << QStringLiteral("\b") << 0 << "1,34" << 1 << "";
    QTest::newRow("Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << QString() << 0
                          << "12,34" << 1 << "";
    QTest::newRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers() << QString() << 0
                          << "12,34" << 0 << "";
    QTest::newRow("End") << int(Qt::Key_End) << Qt::KeyboardModifiers() << QString() << 0 << "12,34"
                         << 5 << "";
    // One undo takes back all five typed characters, not just the last one.
    QTest::newRow("Ctrl+Z undoes the typing")
        << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier) << QStringLiteral("\x1a")
        << 0 << "" << 0 << "";
}

void TestKnotBar::editingKeysEditAsX11SendsThem() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, selected);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    // The clipboard outlives a single row: text left by the cut would fail the rows that expect it
    // empty.
    QGuiApplication::clipboard()->clear();
    QTest::keyClicks(w.controls.knots.editKnot, QStringLiteral("12,34"));
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("12,34"));
    if (selected > 0) {
        w.controls.knots.editKnot->setSelection(1, selected);
    } else {
        w.controls.knots.editKnot->setCursorPosition(2);
    }
    // sendKeyEvent takes the key and its text separately, so the control character from the row
    // reaches the edit exactly as given. keyClick would work out a text of its own.
    QTest::sendKeyEvent(QTest::Click, w.controls.knots.editKnot, Qt::Key(key), text, modifiers);
    QTEST(w.controls.knots.editKnot->text(), "after");
    QTEST(w.controls.knots.editKnot->cursorPosition(), "cursor");
    QTEST(QGuiApplication::clipboard()->text(), "clipboard");
    // No editing key may apply the knots as a side effect.
    QVERIFY(w->Knots().knots.empty());
}

void TestKnotBar::enterAppliesAndIsDiscarded() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QTest::keyClicks(w.controls.knots.editKnot, QStringLiteral("5,3,4"));
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Return);
    // Knots must not decrease: 5 is kept, and 3 and 4 are both below it and dropped. Because
    // something was dropped, the edit is rewritten to the knots that were applied.
    QCOMPARE(w->Knots().knots, std::vector<int32_t>{5});
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("5"));
    // The comma lands behind the 5 only if the rewrite left the cursor at the end and Return left
    // no character of its own.
    QTest::keyClicks(w.controls.knots.editKnot, QStringLiteral(",6"));
    // Key_Enter is the key on the number pad, Key_Return the one on the main block; both have to
    // apply.
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Enter);
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{5, 6}));
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("5,6"));
}

// Enter on the focused button applies, as Space does.
void TestKnotBar::enterOnTheButtonApplies() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    w.controls.knots.btnSetKnots->setFocus();
    QTRY_VERIFY(w.controls.knots.btnSetKnots->hasFocus());
    // setText sends no key presses, so the focus stays on the button and the key filter is not
    // involved.
    w.controls.knots.editKnot->setText(QStringLiteral("5,3,4"));
    QTest::keyClick(w.controls.knots.btnSetKnots, Qt::Key_Return);
    QCOMPARE(w->Knots().knots, std::vector<int32_t>{5});
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("5"));
    w.controls.knots.editKnot->setText(QStringLiteral("7 6"));
    // A real number pad key carries the keypad modifier, so the button must accept Enter with it
    // set.
    QTest::keyClick(w.controls.knots.btnSetKnots, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(w->Knots().knots, std::vector<int32_t>{7});
    w.controls.knots.editKnot->setText(QStringLiteral("8 9"));
    QTest::keyClick(w.controls.knots.btnSetKnots, Qt::Key_Space);
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{8, 9}));
}

void TestKnotBar::setKnots_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<QString>("afterwards");
    // Equal neighbours are allowed, so both 1s stay. The 2 is below the 3 before it and x is no
    // number; after them 5 is still accepted. The rewrite joins the kept values with commas and
    // without spaces.
    QTest::newRow("a decreasing value and a letter are dropped")
        << "0, 1, 1, 3, 2, x, 5" << std::vector<int32_t>{0, 1, 1, 3, 5} << "0,1,1,3,5";
    // Nothing is dropped here, so the text is not rewritten and keeps its spaces.
    QTest::newRow("irregular spacing stays as typed")
        << "  7   8 ,9" << std::vector<int32_t>{7, 8, 9} << "  7   8 ,9";
    QTest::newRow("empty text empties the knots") << "" << std::vector<int32_t>{} << "";
    // 2147483648 is one more than the largest int32_t. The value is dropped, not wrapped or
    // clamped, and the rewrite of no knots is an empty text.
    QTest::newRow("out of range leaves an empty edit")
        << "2147483648" << std::vector<int32_t>{} << "";
    QTest::newRow("characters beyond Latin-1 fail like letters")
        << "1,\u4e00,2" << std::vector<int32_t>{1, 2} << "1,2";
}

void TestKnotBar::setKnots() {
    QFETCH(QString, text);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    // A planted knot shows that the click replaces the old list. Without it, the rows that expect
    // no knots would pass even if the button did nothing.
    w->Knots().knots = {42};
    w.controls.knots.editKnot->setText(text);
    QTest::mouseClick(w.controls.knots.btnSetKnots, Qt::LeftButton);
    QTEST(w->Knots().knots, "knots");
    QTEST(w.controls.knots.editKnot->text(), "afterwards");
}

void TestKnotBar::pastedTextIsNotFiltered() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QGuiApplication::clipboard()->setText(QStringLiteral("0x10 $FF"));
    // The Ctrl+V press itself has to pass the key filter, while the text it inserts is not
    // checked.
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0x10 $FF"));
    w.controls.knots.btnSetKnots->click();
    // Both the 0x and the $ prefix are read as hexadecimal: 0x10 is 16 and $FF is 255. They
    // increase and none is dropped, so the text stays as pasted.
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{16, 255}));
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0x10 $FF"));
}

// Far beyond the 32 767 characters a line edit keeps by default: a number cut in two would be
// applied as a wrong knot.
void TestKnotBar::longPastedTextIsAppliedWhole() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QStringList numbers;
    std::vector<int32_t> expected;
    // Ten thousand six-digit numbers and 9,999 commas make 69,999 characters. The values rise
    // steadily, so none is dropped as decreasing and the edit is not rewritten.
    for (int32_t i = 100000; i < 110000; ++i) {
        numbers << QString::number(i);
        expected.push_back(i);
    }
    const QString text = numbers.join(QLatin1Char(','));
    QVERIFY(text.size() > 65536);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.controls.knots.editKnot->text().size(), text.size());
    w.controls.knots.btnSetKnots->click();
    QCOMPARE(w->Knots().knots, expected);
    QCOMPARE(w.controls.knots.editKnot->text().size(), text.size());
}

// The module's request lengthens the knots to points + degree + 1; the edit
// keeps the short form, and fewer points never shorten them.
void TestKnotBar::knotsLengthenForTheModuleOnly() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    for (int i = 0; i < 5; ++i) {
        // The five points lie to the right of the 200 pixel wide control column, on the drawing
        // area.
        w.click(QPoint(300 + 60 * i, 200));
    }
    w.controls.knots.editKnot->setText(QStringLiteral("0 0 0 0"));
    w.controls.knots.btnSetKnots->click();
    // Five points and the starting degree 3 need 5 + 3 + 1 = 9 knots. The call itself lengthens
    // the list, so it must come before the comparison of the knots below.
    QCOMPARE(crv415::HostServices.GetKnotCount(), 9);
    // Each added knot is one more than the knot before it: after the last 0 come 1 to 5.
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{0, 0, 0, 0, 1, 2, 3, 4, 5}));
    // The module gets a pointer to the window's own knots, not to a copy.
    QCOMPARE(crv415::HostServices.GetKnots(), w->Knots().knots.data());
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0 0 0 0"));
    w.controls.actFileClear->trigger();
    w.controls.parameters.sliderDegree->setValue(1);
    // No points and degree 1 would need only 0 + 1 + 1 = 2 knots, yet the nine from before stay.
    QCOMPARE(crv415::HostServices.GetKnotCount(), 9);
}

void TestKnotBar::endpointContinuityLocksTheBar() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    w.controls.knots.editKnot->setText(QStringLiteral("1 2"));
    w.controls.knots.btnSetKnots->click();
    w.controls.parameters.chkEPContinuity->setChecked(true);
    QVERIFY(!w.controls.knots.editKnot->isEnabled());
    QVERIFY(!w.controls.knots.btnSetKnots->isEnabled());
    QVERIFY(!w.controls.knots.lblKnot->isEnabled());
    // The lock covers the controls only: the module is still served. With no points and degree 3
    // it needs 0 + 3 + 1 = 4 knots, so 1, 2 grows to 1, 2, 3, 4.
    QCOMPARE(crv415::HostServices.GetKnotCount(), 4);
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{1, 2, 3, 4}));
    w.controls.parameters.chkEPContinuity->setChecked(false);
    QVERIFY(w.controls.knots.editKnot->isEnabled());
    QVERIFY(w.controls.knots.btnSetKnots->isEnabled());
    QVERIFY(w.controls.knots.lblKnot->isEnabled());
}

// Creates a plain QApplication and runs the slots. The moc include below is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestKnotBar)
#include "tst_knotbar.moc"
