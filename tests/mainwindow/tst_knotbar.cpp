// The knot bar in the window: the key filter on real key presses, Enter and
// "Set Knots", the rewrite, pasted text, Endpoint Continuity, and the knots
// served after lengthening.
#include "testsupport.h"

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
    w->AlgorithmItems().at(5)->trigger();
    QVERIFY(w->pnlKnots->isVisible());
    w->editKnot->setFocus();
    QTRY_VERIFY(w->editKnot->hasFocus());
}

} // namespace

class TestKnotBar : public QObject {
    Q_OBJECT

private slots:
    void typedCharactersAreFiltered();
    void enterAppliesAndIsDiscarded();
    void setKnots_data();
    void setKnots();
    void pastedTextIsNotFiltered();
    void knotsLengthenForTheModuleOnly();
    void endpointContinuityLocksTheBar();
};

void TestKnotBar::typedCharactersAreFiltered() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QTest::keyClicks(w->editKnot, QStringLiteral("1a 2,+-3.x\""));
    for (const QString &typed : {QStringLiteral("\u00e9"), QStringLiteral("\u4e00"),
                                 QStringLiteral("\x01")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(w->editKnot, &press);
    }
    QCOMPARE(w->editKnot->text(), QStringLiteral("1 2,-3"));
    // Tab moves on to the next control instead of being swallowed.
    QTest::keyClick(w->editKnot, Qt::Key_Tab);
    QTRY_VERIFY(!w->editKnot->hasFocus());
    w->editKnot->setFocus();
    QTRY_VERIFY(w->editKnot->hasFocus());
    w->editKnot->end(false);
    QTest::keyClick(w->editKnot, Qt::Key_Backspace);
    QCOMPARE(w->editKnot->text(), QStringLiteral("1 2,-"));
    // Editing keys without a character still work.
    QTest::keyClick(w->editKnot, Qt::Key_Home);
    QTest::keyClick(w->editKnot, Qt::Key_Delete);
    QCOMPARE(w->editKnot->text(), QStringLiteral(" 2,-"));
    QVERIFY(w->knots.empty());
}

void TestKnotBar::enterAppliesAndIsDiscarded() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QTest::keyClicks(w->editKnot, QStringLiteral("5,3,4"));
    QTest::keyClick(w->editKnot, Qt::Key_Return);
    QCOMPARE(w->knots, std::vector<int32_t>{5});
    QCOMPARE(w->editKnot->text(), QStringLiteral("5"));
    QTest::keyClicks(w->editKnot, QStringLiteral(",6"));
    QTest::keyClick(w->editKnot, Qt::Key_Enter);
    QCOMPARE(w->knots, (std::vector<int32_t>{5, 6}));
    QCOMPARE(w->editKnot->text(), QStringLiteral("5,6"));
}

void TestKnotBar::setKnots_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::vector<int32_t>>("knots");
    QTest::addColumn<QString>("afterwards");
    QTest::newRow("a decreasing value and a letter are dropped")
        << "0, 1, 1, 3, 2, x, 5" << std::vector<int32_t>{0, 1, 1, 3, 5} << "0,1,1,3,5";
    QTest::newRow("irregular spacing stays as typed")
        << "  7   8 ,9" << std::vector<int32_t>{7, 8, 9} << "  7   8 ,9";
    QTest::newRow("empty text empties the knots") << "" << std::vector<int32_t>{} << "";
    QTest::newRow("out of range leaves an empty edit")
        << "2147483648" << std::vector<int32_t>{} << "";
    QTest::newRow("characters beyond Latin-1 fail like letters")
        << "1,\u4e00,2" << std::vector<int32_t>{1, 2} << "1,2";
}

void TestKnotBar::setKnots() {
    QFETCH(QString, text);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    w->knots = {42};
    w->editKnot->setText(text);
    QTest::mouseClick(w->btnSetKnots, Qt::LeftButton);
    QTEST(w->knots, "knots");
    QTEST(w->editKnot->text(), "afterwards");
}

void TestKnotBar::pastedTextIsNotFiltered() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    QGuiApplication::clipboard()->setText(QStringLiteral("0x10 $FF"));
    QTest::keyClick(w->editKnot, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->editKnot->text(), QStringLiteral("0x10 $FF"));
    w->btnSetKnots->click();
    QCOMPARE(w->knots, (std::vector<int32_t>{16, 255}));
    QCOMPARE(w->editKnot->text(), QStringLiteral("0x10 $FF"));
}

// The module's request lengthens the knots to points + degree + 1; the edit
// keeps the short form, and fewer points never shorten them.
void TestKnotBar::knotsLengthenForTheModuleOnly() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    for (int i = 0; i < 5; ++i) {
        w.click(QPoint(300 + 60 * i, 200));
    }
    w->editKnot->setText(QStringLiteral("0 0 0 0"));
    w->btnSetKnots->click();
    QCOMPARE(w->GetKnotCount(), 9);
    QCOMPARE(w->knots, (std::vector<int32_t>{0, 0, 0, 0, 1, 2, 3, 4, 5}));
    QCOMPARE(w->GetKnots(), w->knots.data());
    QCOMPARE(w->editKnot->text(), QStringLiteral("0 0 0 0"));
    w->actFileClear->trigger();
    w->sliderDegree->setValue(1);
    QCOMPARE(w->GetKnotCount(), 9);
}

void TestKnotBar::endpointContinuityLocksTheBar() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    ChooseBSpline(w);
    w->editKnot->setText(QStringLiteral("1 2"));
    w->btnSetKnots->click();
    w->chkEPContinuity->setChecked(true);
    QVERIFY(!w->editKnot->isEnabled());
    QVERIFY(!w->btnSetKnots->isEnabled());
    QVERIFY(!w->lblKnot->isEnabled());
    QCOMPARE(w->GetKnotCount(), 4);
    QCOMPARE(w->knots, (std::vector<int32_t>{1, 2, 3, 4}));
    w->chkEPContinuity->setChecked(false);
    QVERIFY(w->editKnot->isEnabled());
    QVERIFY(w->btnSetKnots->isEnabled());
    QVERIFY(w->lblKnot->isEnabled());
}

QTEST_MAIN(TestKnotBar)
#include "tst_knotbar.moc"
