// The chosen point and its keys: the rules on their own, then the keys in the window, each
// change one undo step, and the mark on the screen only.
#include "core/chosenpoint.h"
#include "editor/drawingsurface.h"
#include "editor/edithistory.h"
#include "testsupport.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QTest>

#include <limits>

using crv415::ChosenPoint;
using crv415::PointEditor;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

// Lets QTest carry point lists as column values; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<TPoint>)

namespace {

// Focus goes only to a widget of the active window.
void Focus(MainWindowFixture &w, Qt::FocusReason reason) {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    // The window may have given it the focus as it became active, for another reason.
    w.surface()->clearFocus();
    // Setting the focus on a widget that already has it sends no focus event, so the reason given
    // here would be lost without the clearFocus above. The reason matters: Tab focus shows the
    // mark, mouse focus does not.
    w.surface()->setFocus(reason);
    QVERIFY(w.surface()->hasFocus());
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// ] [ step, M moves right, D removes, I inserts at (1, 1).
void Play(ChosenPoint &chosen, const QString &keys) {
    for (const QChar key : keys) {
        switch (key.toLatin1()) {
        case ']':
            chosen.Next();
            break;
        case '[':
            chosen.Previous();
            break;
        case 'M':
            chosen.MoveBy(1, 0);
            break;
        case 'D':
            chosen.Remove();
            break;
        case 'I':
            chosen.Insert({1, 1});
            break;
        default:
            // Aborts the run, so a mistyped key in a row cannot pass as a key that does nothing.
            qFatal("unknown key");
        }
    }
}

} // namespace

// QTest runs choice_data first and then choice once for each of its rows; the name with the _data
// suffix ties the two together.
class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void choiceFollowsAShorterList();
    void keysEditTheChosenPoint();
    void insertAtThePointerOrTheCentre();
    void markOnTheScreenOnly();
};

void TestKeyboard::choice_data() {
    // The column names are looked up as strings by QFETCH and QTEST in choice, so names and types
    // have to agree there.
    QTest::addColumn<std::vector<TPoint>>("points");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<std::vector<TPoint>>("after");
    const std::vector<TPoint> three{{10, 10}, {20, 20}, {30, 30}};
    QTest::newRow("the first point at first") << three << "" << 0 << three;
    // With three points the index goes 0, 1, 2 and back to 0.
    QTest::newRow("next round the end") << three << "]]]" << 0 << three;
    QTest::newRow("previous round the start") << three << "[" << 2 << three;
    QTest::newRow("a move changes the chosen point alone")
        << three << "]M" << 1 << std::vector<TPoint>{{10, 10}, {21, 20}, {30, 30}};
    // Index 1 is removed and stays the choice, so it now refers to {30, 30}, which moved down from
    // index 2.
    QTest::newRow("removing chooses the one after")
        << three << "]D" << 1 << std::vector<TPoint>{{10, 10}, {30, 30}};
    // Previous goes from 0 round to 2; once that point is removed index 2 no longer exists, and
    // the choice falls back to 1.
    QTest::newRow("removing the last chooses the new last")
        << three << "[D" << 1 << std::vector<TPoint>{{10, 10}, {20, 20}};
    QTest::newRow("inserting chooses the new point")
        << three << "I" << 3 << std::vector<TPoint>{{10, 10}, {20, 20}, {30, 30}, {1, 1}};
    QTest::newRow("no points: nothing to choose, move or remove")
        << std::vector<TPoint>{} << "]M[D" << -1 << std::vector<TPoint>{};
    // One more than kMax does not fit in an int32_t, so the move has to stop at the edge instead
    // of wrapping to a negative value.
    QTest::newRow("a move at the edge of the range stays there")
        << std::vector<TPoint>{{kMax, 5}} << "M" << 0 << std::vector<TPoint>{{kMax, 5}};
    std::vector<TPoint> full;
    // 65 points fill the list. Inserting drops {0, 0} from the front and puts {1, 1} at the back,
    // so the size stays 65 and the new point is at index 64.
    for (int i = 0; i < 65; ++i) {
        full.push_back({i, i});
    }
    std::vector<TPoint> fullAfter(full.begin() + 1, full.end());
    fullAfter.push_back({1, 1});
    QTest::newRow("inserting into a full list drops the oldest") << full << "I" << 64 << fullAfter;
}

void TestKeyboard::choice() {
    QFETCH(std::vector<TPoint>, points);
    QFETCH(QString, keys);
    PointEditor editor;
    editor.points = points;
    ChosenPoint chosen(editor);
    Play(chosen, keys);
    QTEST(chosen.Index(), "chosen");
    QTEST(editor.points, "after");
}

// The mouse and undo change the list under the choice.
void TestKeyboard::choiceFollowsAShorterList() {
    PointEditor editor;
    editor.points = {{1, 1}, {2, 2}, {3, 3}};
    ChosenPoint chosen(editor);
    // Goes from index 0 round to 2, the point that is then taken away behind the chooser's back;
    // the index has to come back as 1, the new last.
    chosen.Previous();
    editor.points.pop_back();
    QCOMPARE(chosen.Index(), 1);
    QCOMPARE(chosen.Description(),
             QStringLiteral("2 control points; point 2 of 2 chosen, at 2, 2"));
    editor.points.clear();
    QCOMPARE(chosen.Index(), -1);
    QCOMPARE(chosen.Description(), QStringLiteral("No control points"));
}

void TestKeyboard::keysEditTheChosenPoint() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    for (const QPoint p : {QPoint(300, 300), QPoint(400, 200), QPoint(500, 300)}) {
        w.click(p);
    }
    QWidget *surface = w.surface();
    Focus(w, Qt::TabFocusReason);
    QUndoStack &stack = w->History().Stack();
    // The clicks above may have left steps of their own, so later counts are taken relative to
    // this one.
    const int steps = stack.count();

    QTest::keyClick(surface, Qt::Key_BracketRight);
    QTest::keyClick(surface, Qt::Key_PageDown);
    QTest::keyClick(surface, Qt::Key_PageUp);
    // Choosing is no edit.
    QCOMPARE(stack.count(), steps);
    // From 0 the three keys lead to 1, 2 and back to 1, the point at 400, 200.
    QCOMPARE(w->Chosen().Index(), 1);

    QTest::keyClick(surface, Qt::Key_Right);
    QTest::keyClick(surface, Qt::Key_Up, Qt::ShiftModifier);
    // Right adds 1 to x, and Shift with Up takes 10 from y: 400, 200 becomes 401, 190. The two
    // moves stay separate undo steps.
    QCOMPARE(w->Points().points.at(1), (TPoint{401, 190}));
    QCOMPARE(stack.count(), steps + 2);
    QCOMPARE(stack.undoText(), QStringLiteral("Move Point"));

    QTest::keyClick(surface, Qt::Key_Delete);
    QCOMPARE(w->Points().points, (std::vector<TPoint>{{300, 300}, {500, 300}}));
    QCOMPARE(stack.undoText(), QStringLiteral("Delete Point"));
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 2"));

    // Undo gives back each step in turn.
    w.controls.actEditUndo->trigger();
    QCOMPARE(w->Points().points.at(1), (TPoint{401, 190}));
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 3"));
    w.controls.actEditUndo->trigger();
    w.controls.actEditUndo->trigger();
    QCOMPARE(w->Points().points.at(1), (TPoint{400, 200}));
    // The count of a QUndoStack includes undone commands that can still be redone, so the two
    // moves and the removal are still there.
    QCOMPARE(stack.count(), steps + 3);

    // Tab still moves the focus on.
    QTest::keyClick(surface, Qt::Key_Tab);
    QVERIFY(!surface->hasFocus());
}

void TestKeyboard::insertAtThePointerOrTheCentre() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    QWidget *surface = w.surface();
    Focus(w, Qt::TabFocusReason);
    QCursor::setPos(surface->mapToGlobal(QPoint(450, 250)));
    // Some platforms ignore setPos; the insertion point would then be unpredictable, so the test
    // is skipped.
    if (surface->mapFromGlobal(QCursor::pos()) != QPoint(450, 250)) {
        QSKIP("the platform does not move the pointer");
    }
    QTest::keyClick(surface, Qt::Key_Insert);
    QCOMPARE(w->Points().points, (std::vector<TPoint>{{450, 250}}));
    QCOMPARE(w->History().Stack().undoText(), QStringLiteral("Add Point"));
    QCOMPARE(w->StatusText(1), QStringLiteral(" Points: 1"));

    // Over the control column the pointer is not in the drawing area.
    QCursor::setPos(surface->mapToGlobal(QPoint(100, 250)));
    QTest::keyClick(surface, Qt::Key_Insert);
    const QRect area = w->DrawingArea();
    QCOMPARE(area.left(), 200);
    // The drawing area starts at x = 200, so a pointer at x = 100 is outside it and the point goes
    // to the centre instead.
    QCOMPARE(w->Points().points.back(), (TPoint{area.center().x(), area.center().y()}));
    QCOMPARE(w->Chosen().Index(), 1);
}

void TestKeyboard::markOnTheScreenOnly() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w.click({400, 300});
    auto *surface = w->Surface();
    // The mark is recognised by its colour. rgb() gives full alpha, as do the pixels of the RGB32
    // images searched below.
    const QRgb mark = surface->palette().color(QPalette::Highlight).rgb();
    // A square from 390 to 410 across and 290 to 310 down, centred on the clicked point, so a mark
    // on another point does not count.
    const QRect around(390, 290, 21, 21);
    const auto marked = [&] {
        const QImage screen = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return !crv415::test::Footprint(screen, mark, around).isEmpty();
    };
    // A click alone marks nothing: the mouse behaves as it always did.
    QVERIFY(!marked());
    Focus(w, Qt::TabFocusReason);
    QVERIFY(marked());
    // The surface still has the focus and shows the mark at this moment, so its absence from the
    // picture is not due to lost focus.
    QVERIFY(
        crv415::test::Footprint(w->Picture().convertToFormat(QImage::Format_RGB32), mark, around)
            .isEmpty());
    surface->clearFocus();
    QVERIFY(!marked());
    // The first key of the chosen point shows it too: round the two points back to the first.
    w.click({600, 100});
    Focus(w, Qt::MouseFocusReason);
    QVERIFY(!marked());
    // The choice goes from 0 to 1 and round to 0. After a single press the mark would be at 600,
    // 100, outside the searched square.
    QTest::keyClick(surface, Qt::Key_BracketRight);
    QTest::keyClick(surface, Qt::Key_BracketRight);
    QVERIFY(marked());
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
