// Control points: the hit test, the mouse gestures, Clear, the status texts
// and the cursor shape.
#include "core/pointlist.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <limits>

using crv415::test::MainWindowFixture;
using crv415::test::MissingModule;

namespace {

// The two ends of the int32 range. The difference between them is 2^32 - 1, which 32 bits signed
// cannot hold, so the extreme rows of hitTest_data() fail if the hit test computes distances too
// narrowly.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Turns the window's point list into QPoints, which bring the equality that QCOMPARE needs. List
// order is kept, oldest point first, so a comparison checks the order of the points as well as
// their places.
std::vector<QPoint> Positions(const TfrmCRV415 &window) {
    std::vector<QPoint> result;
    for (const TPoint &p : window.Points().points) {
        result.emplace_back(p.X, p.Y);
    }
    return result;
}

} // namespace

// Apart from the hit test, which calls FindPointAt() directly, the tests drive a real window
// through press, move and release and then read back the point list, the status texts or the
// cursor. Each test function builds its own window, so no points carry over from one to the next.
class TestMouse : public QObject {
    Q_OBJECT

private slots:
    void hitTest_data();
    void hitTest();
    void clickAddsPointAtRelease();
    void dragMovesPointLive();
    void gestures_data();
    void gestures();
    void ctrlReleaseDeletesNewestOfOverlapping();
    void sixtySixthClickDropsOldest();
    void cursorPositionAndShape();
    void panelsKeepTheirOwnCursor();
    void clearKeepsEverythingElse();
    void clearDuringDragEndsTheDrag();
    void clickAfterAClearedDragWhoseReleaseWasLost();
    void shortcutsFromKnotEdit();
};

// The column expected holds the index of the point that must be found, or -1 for a miss. The rows
// agree with the rule dx*dx + dy*dy <= radius*radius.
void TestMouse::hitTest_data() {
    QTest::addColumn<std::vector<TPoint>>("points");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("expected");
    const std::vector<TPoint> one{{100, 100}};
    // With radius 3 the limit is 9. Offset (3,0) gives 9 and still hits, and (-2,2) gives 8 and
    // hits. Offset (3,1) gives 10 and (0,-4) gives 16, so both miss.
    QTest::newRow("(3,0) is a hit") << one << 3 << QPoint(103, 100) << 0;
    QTest::newRow("(2,2) is a hit") << one << 3 << QPoint(98, 102) << 0;
    QTest::newRow("(3,1) misses") << one << 3 << QPoint(103, 101) << -1;
    QTest::newRow("(0,4) misses") << one << 3 << QPoint(100, 96) << -1;
    // Zero is a usable radius: the limit is 0, which the exact pixel meets and a neighbour at
    // squared distance 1 does not.
    QTest::newRow("radius 0 hits the point's own pixel") << one << 0 << QPoint(100, 100) << 0;
    QTest::newRow("radius 0 misses its neighbour") << one << 0 << QPoint(101, 100) << -1;
    QTest::newRow("negative radius acts as its size") << one << -3 << QPoint(103, 100) << 0;
    // Points 0 and 2 share a place. Index 2 is expected, so the later point, which is drawn on
    // top, is the one the mouse takes.
    QTest::newRow("newest of two overlapping wins")
        << std::vector<TPoint>{{10, 10}, {200, 200}, {10, 10}} << 3 << QPoint(10, 10) << 2;
    // Both offsets are 2^32 - 1, so the sum of their squares is just under 2^65 and does not fit
    // 64 bits either. Wrapped to a signed 64-bit value it would be negative and pass for a hit.
    QTest::newRow("far corners do not overflow")
        << std::vector<TPoint>{{kMin, kMin}} << kMax << QPoint(kMax, kMax) << -1;
    // The size of kMin is 2^31, one more than int32 can hold, so the radius has to be widened
    // before its sign is dropped. The distance from kMin to 0 is exactly 2^31 and hits; the next
    // row, one pixel further, misses.
    QTest::newRow("largest radius reaches across the axis")
        << std::vector<TPoint>{{kMin, 0}} << kMin << QPoint(0, 0) << 0;
    QTest::newRow("largest radius, just beyond")
        << std::vector<TPoint>{{kMin, 0}} << kMin << QPoint(1, 0) << -1;
    QTest::newRow("no points") << std::vector<TPoint>{} << 3 << QPoint(0, 0) << -1;
}

void TestMouse::hitTest() {
    QFETCH(std::vector<TPoint>, points);
    QFETCH(int, radius);
    QFETCH(QPoint, at);
    QFETCH(int, expected);
    // A start value that is neither an index nor -1, so that a miss which writes to the output
    // shows up.
    int32_t index = -7;
    QCOMPARE(crv415::FindPointAt(points, at.x(), at.y(), radius, index), expected != -1);
    // A miss leaves the output untouched.
    QCOMPARE(index, expected == -1 ? -7 : expected);
}

void TestMouse::clickAddsPointAtRelease() {
    MainWindowFixture w(MissingModule());
    w.press(QPoint(300, 100));
    w.move(QPoint(320, 110));
    // The press and the move alone add nothing. The point is made by the release, at the release
    // position, not where the button went down.
    QCOMPARE(w->Points().GetPointCount(), 0);
    w.release(QPoint(340, 120));
    QCOMPARE(Positions(*w.window), std::vector<QPoint>{QPoint(340, 120)});
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 1"));
    // -1 means that no point is held. A draggedIndex left over here would make the next move shift
    // a point.
    QCOMPARE(w->Points().draggedIndex, -1);
}

void TestMouse::dragMovesPointLive() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    w.click(QPoint(400, 100));
    // Off the centre of the first point by (2,1), squared distance 5: close enough to pick it up,
    // and far enough to show below whether that offset is kept.
    w.press(QPoint(302, 101));
    QVERIFY(w->Points().IsDragging());
    QCOMPARE(w->Points().draggedIndex, 0);
    w.move(QPoint(350, 150));
    // The centre takes the mouse position; the grab offset is not kept.
    QCOMPARE(Positions(*w.window), (std::vector<QPoint>{{350, 150}, {400, 100}}));
    // Past the window's edge the coordinates arrive unchanged.
    w.move(QPoint(-5, 40));
    // The status text follows the mouse during a drag too, and a negative coordinate is neither
    // clipped nor hidden.
    QCOMPARE(w->StatusText(2), QStringLiteral(" Cursor: -5, 40"));
    QCOMPARE(Positions(*w.window)[0], QPoint(-5, 40));
    w.release(QPoint(-5, 40));
    // The release ends the drag without adding a point, so the count stays at the two that were
    // clicked.
    QVERIFY(!w->Points().IsDragging());
    QCOMPARE(w->Points().draggedIndex, -1);
    QCOMPARE(w->Points().GetPointCount(), 2);
}

// Each row names a gesture that gestures() acts out after one click at a. The points a and b here
// must equal those in gestures(), since the expected lists are built from them.
void TestMouse::gestures_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<std::vector<QPoint>>("expected");
    const QPoint a(300, 100);
    const QPoint b(400, 200);
    QTest::newRow("click on a point adds nothing") << "click-on" << std::vector<QPoint>{a};
    QTest::newRow("ctrl-release on a point deletes it") << "ctrl-on" << std::vector<QPoint>{};
    QTest::newRow("ctrl-release after a drag deletes it") << "ctrl-drag" << std::vector<QPoint>{};
    QTest::newRow("ctrl-release in empty space changes nothing")
        << "ctrl-empty" << std::vector<QPoint>{a};
    QTest::newRow("right click adds like a left click") << "right" << std::vector<QPoint>{a, b};
    QTest::newRow("middle click adds like a left click") << "middle" << std::vector<QPoint>{a, b};
    // A double click brings two presses. The second one lands on the point that the first has just
    // made, and b must still appear once.
    QTest::newRow("double click adds one point") << "double" << std::vector<QPoint>{a, b};
    // What the press hits decides the gesture. This one starts in empty space, so it stays an
    // adding gesture even though it ends on a point, and the list holds a twice.
    QTest::newRow("press in empty space released over a point adds on top")
        << "onto" << std::vector<QPoint>{a, a};
}

void TestMouse::gestures() {
    QFETCH(QString, gesture);
    const QPoint a(300, 100);
    const QPoint b(400, 200);
    MainWindowFixture w(MissingModule());
    w.click(a);
    if (gesture == "click-on") {
        // Offset (1,1) is on the point but off its centre. The expected list still holds a
        // unchanged, so a click without a move must not shift the point.
        w.click(a + QPoint(1, 1));
    } else if (gesture == "ctrl-on") {
        // The press carries no modifier. Ctrl is given at the release alone, which is therefore
        // where deletion is decided.
        w.press(a);
        w.release(a, Qt::ControlModifier);
    } else if (gesture == "ctrl-drag") {
        w.press(a);
        // The point is moved to b first, so the release finds it under the mouse there and deletes
        // it at its new place.
        w.move(b);
        w.release(b, Qt::ControlModifier);
    } else if (gesture == "ctrl-empty") {
        w.click(b, Qt::ControlModifier);
    } else if (gesture == "right") {
        w.click(b, Qt::NoModifier, Qt::RightButton);
    } else if (gesture == "middle") {
        w.click(b, Qt::NoModifier, Qt::MiddleButton);
    } else if (gesture == "double") {
        w.doubleClick(b);
    } else if (gesture == "onto") {
        w.press(b);
        w.move(a);
        w.release(a);
    }
    QTEST(Positions(*w.window), "expected");
    // The text is compared with the list's own count, so whatever the gesture did, the status bar
    // must have been brought up to date with it.
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: %1").arg(w->Points().GetPointCount()));
    QCOMPARE(w->Points().draggedIndex, -1);
}

void TestMouse::ctrlReleaseDeletesNewestOfOverlapping() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    w.click(QPoint(500, 300));
    // Drags the second point exactly onto the first, which makes two points at one place without
    // adding a third.
    w.press(QPoint(500, 300));
    w.move(QPoint(300, 100));
    w.release(QPoint(300, 100));
    w.press(QPoint(300, 100));
    // Both points now have the same coordinates, so the list left after the deletion cannot tell
    // which one went. This index is what shows that the newer point was picked.
    QCOMPARE(w->Points().draggedIndex, 1);
    w.release(QPoint(300, 100), Qt::ControlModifier);
    QCOMPARE(Positions(*w.window), std::vector<QPoint>{QPoint(300, 100)});
}

void TestMouse::sixtySixthClickDropsOldest() {
    MainWindowFixture w(MissingModule());
    for (int i = 0; i < crv415::kMaxPoints; ++i) {
        // Lays the points out in rows of 60, 8 pixels apart across and 20 down: i = 59 gives (682,
        // 20) and i = 60 gives (210, 40). The spacing matters, because a click that hits an
        // earlier point adds nothing and the count would fall short of 65.
        w.click(QPoint(210 + 8 * (i % 60), 20 + 20 * (i / 60)));
    }
    QCOMPARE(w->Points().GetPointCount(), 65);
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 65"));
    // Copied by value, because the next click shifts the list and a reference to element 1 would
    // then show a different point.
    const TPoint second = w->Points().points[1];
    w.click(QPoint(700, 400));
    QCOMPARE(w->Points().GetPointCount(), 65);
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 65"));
    // The count stays at the limit: the oldest point leaves from the front, the former second one
    // moves to index 0, and the new point goes to the back.
    QCOMPARE(w->Points().points[0].X, second.X);
    QCOMPARE(w->Points().points[0].Y, second.Y);
    QCOMPARE(w->Points().points.back().X, 700);
}

void TestMouse::cursorPositionAndShape() {
    MainWindowFixture w(MissingModule());
    // The text at start-up has two spaces after the colon, unlike the one written on a mouse move
    // below. The comparison is exact, so the two forms must be kept apart.
    QCOMPARE(w->StatusText(2), QStringLiteral(" Cursor:  0, 0"));
    w.click(QPoint(300, 100));
    w.move(QPoint(350, 120));
    QCOMPARE(w->StatusText(2), QStringLiteral(" Cursor: 350, 120"));
    QCOMPARE(w.surface()->cursor().shape(), Qt::ArrowCursor);
    // Offset (2,2) from the point has squared distance 8 and shows the hand. The next move, to
    // offset (4,0) with 16, is outside and must bring the arrow back.
    w.move(QPoint(302, 102));
    QCOMPARE(w.surface()->cursor().shape(), Qt::PointingHandCursor);
    w.move(QPoint(304, 100));
    QCOMPARE(w.surface()->cursor().shape(), Qt::ArrowCursor);
}

// The panels lie on the drawing area: the hand shown over a point must not
// become theirs when the pointer leaves the point straight onto a panel.
void TestMouse::panelsKeepTheirOwnCursor() {
    MainWindowFixture w(MissingModule());
    w.controls.knots.pnlKnots->show();
    w.click(QPoint(300, 100));
    w.move(QPoint(300, 100));
    QCOMPARE(w.surface()->cursor().shape(), Qt::PointingHandCursor);
    // The element type is spelled out because the controls are of different widget classes, from
    // which no common type can be deduced. In Qt a child without a cursor of its own shows its
    // parent's, which is how the hand could spread to these.
    for (QWidget *control : std::initializer_list<QWidget *>{
             w.controls.pnlControls, w.controls.parameters.pnlPolyline,
             w.controls.parameters.chkDisplyPolyline, w.controls.parameters.sliderTCount,
             w.controls.parameters.lblTValues_, w.controls.knots.pnlKnots, w.controls.knots.lblKnot,
             w.controls.knots.btnSetKnots}) {
        QVERIFY2(control->cursor().shape() == Qt::ArrowCursor, qPrintable(control->objectName()));
    }
    // A line edit has its text cursor, which must not be replaced by the arrow that the other
    // controls show.
    QCOMPARE(w.controls.knots.editKnot->cursor().shape(), Qt::IBeamCursor);
}

void TestMouse::clearKeepsEverythingElse() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    w.click(QPoint(400, 100));
    w.controls.knots.editKnot->setText(QStringLiteral("1 2 3"));
    // Calls the handler directly to take over the text. The window now holds the knots twice, as
    // text and as a parsed list, and Clear must leave both alone.
    w->Knots().btnSetKnotsClick();
    w.controls.actFileClear->trigger();
    QCOMPARE(w->Points().GetPointCount(), 0);
    // An empty list is handed out as a null pointer, so whoever takes the pointer has to go by the
    // count.
    QVERIFY(w->Points().GetPoints() == nullptr);
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 0"));
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("1 2 3"));
    QCOMPARE(w->Knots().knots, (std::vector<int32_t>{1, 2, 3}));
    // Clear leaves the window ready for use: the next click starts a new list with one point.
    w.click(QPoint(500, 200));
    QCOMPARE(Positions(*w.window), std::vector<QPoint>{QPoint(500, 200)});
}

// Clear while a point is held ends the drag: later moves touch nothing, and
// the release that ends the gesture adds no point.
void TestMouse::clearDuringDragEndsTheDrag() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    w.press(QPoint(300, 100));
    w.move(QPoint(320, 120));
    // Triggered with the button still down. The dragged index refers to a point that is about to
    // go, so the drag has to end together with the list.
    w.controls.actFileClear->trigger();
    QVERIFY(!w->Points().IsDragging());
    w.move(QPoint(330, 130));
    QCOMPARE(w->Points().GetPointCount(), 0);
    // The release falls in empty space, where a gesture begun there would add a point. This
    // gesture began on a point, so the list stays empty.
    w.release(QPoint(330, 130));
    QCOMPARE(w->Points().GetPointCount(), 0);
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 0"));
    // A complete click afterwards counts again, so ending the drag must not leave the mouse
    // handling blocked.
    w.click(QPoint(400, 200));
    QCOMPARE(Positions(*w.window), std::vector<QPoint>{QPoint(400, 200)});
}

// The release of a gesture that Clear ended can go elsewhere, for example to a
// menu opened while the button was held; the next click must still count.
void TestMouse::clickAfterAClearedDragWhoseReleaseWasLost() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    w.press(QPoint(300, 100));
    w.controls.actFileClear->trigger();
    // No release event is sent. Setting the held button back by hand is all that happens, so the
    // window itself hears nothing of the end of the gesture and has to recognise the next press as
    // a new one.
    w.held = Qt::NoButton;
    w.click(QPoint(400, 200));
    QCOMPARE(Positions(*w.window), std::vector<QPoint>{QPoint(400, 200)});
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 1"));
}

// The edit would take Ctrl+Del as delete-word; the shortcut must win.
void TestMouse::shortcutsFromKnotEdit() {
    MainWindowFixture w(MissingModule());
    w.click(QPoint(300, 100));
    // A hidden widget cannot take the keyboard focus, so the panel has to be visible before
    // setFocus().
    w.controls.knots.pnlKnots->show();
    w.controls.knots.editKnot->setText(QStringLiteral("1 2 3"));
    w.controls.knots.editKnot->setFocus();
    // The focus may arrive only once the event loop has run, hence the waiting form of the check.
    QTRY_VERIFY(w.controls.knots.editKnot->hasFocus());
    QTest::keyClick(w.controls.knots.editKnot, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w->Points().GetPointCount(), 0);
    // The untouched text proves that the key did not reach the edit as well: delete-word would
    // have changed it.
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("1 2 3"));
}

QTEST_MAIN(TestMouse)
#include "tst_mouse.moc"
