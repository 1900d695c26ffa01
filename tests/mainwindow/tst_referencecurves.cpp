// The reference module inside the window: the curves on a grabbed image lie
// where the mathematics puts them.
#include "testsupport.h"

#include "curvemath/bezier.h"
#include "curvemath/cubicspline.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>

#include <cmath>

using crv415::test::MainWindowFixture;

namespace {

const QRgb kCurve = qRgb(255, 0, 0);
// Used twice: clicked into the window as control points and passed to the mathematics through
// Control(). Both sides thus work from the same numbers.
const std::vector<QPoint> kPoints{{300, 400}, {350, 150}, {550, 150}, {650, 400}};

std::vector<curvemath::Vec2> Control() {
    std::vector<curvemath::Vec2> control;
    for (QPoint p : kPoints) {
        control.push_back({static_cast<double>(p.x()), static_cast<double>(p.y())});
    }
    return control;
}

// A curve pixel within one pixel of p: sampled polylines cut corners by less.
bool CurveNear(const QImage &image, curvemath::Vec2 p) {
    // Rounds to the nearest pixel and then looks at the 3 x 3 block around it. The point has to
    // lie at least one pixel inside the image.
    const int x = static_cast<int>(std::lround(p.x));
    const int y = static_cast<int>(std::lround(p.y));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.pixel(x + dx, y + dy) == kCurve) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestReferenceCurves : public QObject {
    Q_OBJECT

private slots:
    void curveLiesOnTheMathematics_data();
    void curveLiesOnTheMathematics();
};

// The numbers are positions in the window's list of algorithms. Rows 0 and 1 share one expected
// curve, since de Casteljau's scheme and the Bernstein form describe the same Bézier curve.
void TestReferenceCurves::curveLiesOnTheMathematics_data() {
    QTest::addColumn<int>("algorithm");
    QTest::newRow("NLI-Form, de Casteljau") << 0;
    QTest::newRow("BB-Form, Bernstein") << 1;
    QTest::newRow("Cubic Spline through every point") << 4;
}

void TestReferenceCurves::curveLiesOnTheMathematics() {
    QFETCH(int, algorithm);
    MainWindowFixture w(QStringLiteral(CRV415_REFERENCE_MODULE));
    QVERIFY(w.capture.messages.isEmpty());
    // Shells and polyline are switched off, so that their lines cannot be taken for the curve.
    w.controls.parameters.chkDisplayShells->setChecked(false);
    w.controls.parameters.chkDisplyPolyline->setChecked(false);
    for (QPoint p : kPoints) {
        w.click(p);
    }
    w->Algorithms().Items().at(algorithm)->trigger();
    const QImage image = w.grabSurface();
    const std::vector<curvemath::Vec2> control = Control();
    std::vector<curvemath::Vec2> work;
    curvemath::NaturalCubicSpline spline;
    spline.Fit(control);
    // Checks 21 places from t = 0 to t = 1, both ends included.
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        // The spline's parameter runs from 0 to 3 over the four points, one unit for each segment,
        // so t = 0.5 becomes 1.5, the middle of the second segment. The Bézier curve takes t as it
        // is.
        const curvemath::Vec2 expected =
            algorithm == 4 ? spline.At(t * 3.0) : *curvemath::DeCasteljauPoint(control, t, work);
        QVERIFY2(CurveNear(image, expected),
                 qPrintable(QStringLiteral("no curve near (%1, %2) at t = %3")
                                .arg(expected.x)
                                .arg(expected.y)
                                .arg(t)));
    }
    // Far from the curve nothing is red: it is not just drawn everywhere.
    QVERIFY(!CurveNear(image, {450, 300}));
}

QTEST_MAIN(TestReferenceCurves)
#include "tst_referencecurves.moc"
