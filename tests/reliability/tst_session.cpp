// One short session of the whole program as a user has it, from start-up to File > Exit, with
// the reference module drawing: points, drags, every algorithm, knots, debug output and
// Clear. scripts/memcheck runs it under valgrind, where every allocation of the session must
// be freed by the end and no read may touch memory it does not own.
#include "debugoutput/tfrmdebugmain.h"
#include "testsupport.h"
#include "usercode/hostservices.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

using crv415::test::MainWindowFixture;

namespace {

// The reference module draws its curves in palette entry 2, red by default.
bool ShowsCurve(const QImage &image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

private slots:
    void wholeSession();
};

void TestSession::wholeSession() {
    auto w = std::make_unique<MainWindowFixture>(QStringLiteral(CRV415_REFERENCE_MODULE));
    QCOMPARE(w->capture.messages, QStringList());
    auto debug = std::make_unique<TfrmDebugMain>();

    const QPoint clicks[] = {{260, 300}, {340, 120}, {460, 420}, {560, 140}, {660, 380}};
    for (QPoint p : clicks) {
        w->click(p);
    }
    w->press(clicks[2]);
    w->move(QPoint(470, 400));
    w->move(QPoint(480, 380));
    w->release(QPoint(480, 380));
    QCOMPARE(w->window->Points().GetPointCount(), 5);
    QCOMPARE(w->window->Points().points[2].Y, 380);

    for (int number = 1; number <= 6; ++number) {
        QTest::keyClick(w->window.get(), Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
        QVERIFY(w->window->Algorithms().Items().at(number - 1)->isChecked());
        QVERIFY(ShowsCurve(w->grabSurface()));
    }

    // B-Spline is chosen: its knots, degree and the clamped variant.
    w->controls.knots.editKnot->setText(QStringLiteral("0, 0, 1, 2, x, 3"));
    QTest::keyClick(w->controls.knots.editKnot, Qt::Key_Return);
    QCOMPARE(w->controls.knots.editKnot->text(), QStringLiteral("0,0,1,2,3"));
    w->controls.parameters.sliderDegree->setValue(2);
    w->grabSurface();
    QVERIFY(w->window->Knots().knots.size() >= 5 + 2 + 1);
    w->controls.parameters.chkEPContinuity->click();
    w->grabSurface();

    // Debug output as the module prints it, shown and hidden.
    QTest::keyClick(w->window.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(debug->isVisible());
    crv415::HostServices.DebugPrint("%d points, degree %d", w->window->Points().GetPointCount(),
                                    w->window->Parameters().GetDegree());
    QVERIFY(debug->mmoMessages->toPlainText().endsWith(QStringLiteral("1: 5 points, degree 2")));
    QTest::keyClick(w->window.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!debug->isVisible());

    // Clear in the middle of a drag, then once more with nothing left.
    w->press(clicks[0]);
    w->move(QPoint(300, 300));
    QTest::keyClick(w->window.get(), Qt::Key_Delete, Qt::ControlModifier);
    w->release(QPoint(300, 300));
    QCOMPARE(w->window->Points().GetPointCount(), 0);
    w->controls.actFileClear->trigger();
    w->grabSurface();

    w->controls.actFileExit->trigger();
    QVERIFY(!w->window->isVisible());
    debug.reset();
    w.reset();
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
