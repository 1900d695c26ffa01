// Keeping the user's work as a desktop editor does: the undo history and the names of its
// steps, the question about unsaved changes before the session goes, File › Open Recent, and
// files dropped onto the window.
#include "core/editstep.h"
#include "core/pointlist.h"
#include "core/prompts.h"
#include "core/recentfiles.h"
#include "core/sessionchange.h"
#include "editor/edithistory.h"
#include "editor/recentmenu.h"
#include "editor/sessiondocument.h"
#include "session/sessionfile.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using crv415::SaveChoice;
using crv415::SessionState;
using crv415::test::DialogAnswers;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

// The path of a real module comes in as a macro from the build, so this file compiles only where
// CRV415_REFERENCE_MODULE is defined. Tests that need a module with scripted behaviour use
// FixtureModule instead.
const QString kReference = QStringLiteral(CRV415_REFERENCE_MODULE);

// Answers "Save changes ...?" with the choices given, in turn, and keeps what was asked.
struct SaveAnswers {
    // The hook keeps a pointer to this object, so the object must stay where it is until its
    // destructor runs. Each question is noted before it is answered, and once the choices are used
    // up the answer is Cancel, so a question a test did not plan for changes nothing and still
    // shows in asked.
    explicit SaveAnswers(QList<SaveChoice> choices) : answers(std::move(choices)) {
        crv415::test::Answers().saveQuestion = [this](const QString &text) {
            asked << text;
            return answers.isEmpty() ? SaveChoice::Cancel : answers.takeFirst();
        };
    }
    // Empties the hook rather than putting back an earlier one. Two of these must therefore not
    // overlap, which is why the tests put them in blocks of their own.
    ~SaveAnswers() { crv415::test::Answers().saveQuestion = {}; }

    QList<SaveChoice> answers;
    QStringList asked;
};

std::vector<TPoint> Points(std::initializer_list<std::pair<int, int>> list) {
    std::vector<TPoint> points;
    for (const auto &[x, y] : list) {
        points.push_back({x, y});
    }
    return points;
}

// Returns the full path, ready to open. A failed write ends the whole run through qFatal, because
// QVERIFY returns without a value and so cannot be used in a function that returns a string.
QString SaveSession(const QTemporaryDir &dir, const QString &name, const SessionState &state) {
    const QString path = dir.filePath(name);
    if (!crv415::WriteSessionFile(path, state).isEmpty()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// Goes through the window's own event handling: the enter event must be accepted before the drop
// is sent. The events only point to the mime data, so it has to live until both are handled. A
// QVERIFY that fails here leaves this helper only; the calling test runs on.
void Drop(TfrmCRV415 &window, const QString &path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(400, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    // The file is opened once the drop has ended.
    QCoreApplication::processEvents();
}

// Lists what a user would see: hidden actions are skipped and a separator becomes "-". Positions
// in the result match those in actions() only while no action before them is hidden.
QStringList MenuTexts(const QMenu &menu) {
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (action->isVisible()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init before each test and
// before each row of a test that has a _data function. The tests share only the settings folder,
// and each builds its own window.
class TestKeepingWork : public QObject {
    Q_OBJECT

private slots:
    void init();
    void stepNames_data();
    void stepNames();
    void undoRestoresEachStepExactly();
    void aDragIsOneStep();
    void controlsKnotsAndAlgorithmAreSteps();
    void theModulesOwnChangesAreNoSteps();
    void aStepHoldsWhatChanged_data();
    void aStepHoldsWhatChanged();
    void theHistoryKeepsWithinItsLimits();
    void openingAndSavingSetTheHistorysStart();
    void closingAsksOnlyWhenModified();
    void saveFromTheQuestion();
    void openAsksFirst();
    void recentFilesKeepEightNewestFirst();
    void openRecentMenu();
    void droppedFiles();

private:
    // One folder for the whole run, removed with the test object; init empties the settings in it,
    // not the folder itself.
    QTemporaryDir settings_;
};

// Each test starts with an empty Open Recent list of its own.
void TestKeepingWork::init() {
    // The path has to be set before a QSettings object is made, since existing objects keep
    // theirs. Without it, clear() on the next line would empty the real settings of whoever runs
    // the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    QSettings(QStringLiteral("CRV415"), QStringLiteral("CRV415")).clear();
}

void TestKeepingWork::stepNames_data() {
    QTest::addColumn<SessionState>("after");
    QTest::addColumn<QString>("name");
    // Starts from the same three points as the "before" state in stepNames, so a row differs from
    // it only by what its change does. The two lists must be kept the same.
    const auto with = [](auto change) {
        SessionState state;
        state.points = Points({{10, 10}, {20, 20}, {30, 30}});
        change(state);
        return state;
    };
    QTest::newRow("nothing") << with([](SessionState &) {}) << QString();
    QTest::newRow("a point added") << with([](SessionState &s) {
        s.points.push_back({40, 40});
    }) << "Add Point";
    QTest::newRow("a point in the middle deleted")
        << with([](SessionState &s) { s.points.erase(s.points.begin() + 1); }) << "Delete Point";
    QTest::newRow("a point moved") << with([](SessionState &s) {
        s.points[1] = {25, 20};
    }) << "Move Point";
    QTest::newRow("all points gone") << with([](SessionState &s) { s.points.clear(); }) << "Clear";
    QTest::newRow("knots") << with([](SessionState &s) { s.knotText = "0,1"; }) << "Set Knots";
    QTest::newRow("algorithm") << with([](SessionState &s) { s.algorithm = "DrawBB"; })
                               << "Choose Algorithm";
    // Two fields differ here, and the step is still named for the T values, not for the shell that
    // followed them.
    QTest::newRow("T values moving the shell with them") << with([](SessionState &s) {
        s.tValues = 4;
        s.shell = 2;
    }) << "Change T Values";
    QTest::newRow("degree") << with([](SessionState &s) { s.degree = 5; }) << "Change Degree";
    QTest::newRow("a box") << with([](SessionState &s) { s.displayPolyline = false; })
                           << "Display Polyline";
}

void TestKeepingWork::stepNames() {
    QFETCH(SessionState, after);
    SessionState before;
    before.points = Points({{10, 10}, {20, 20}, {30, 30}});
    QTEST(crv415::EditStepName(before, after), "name");

    // Adding to a full list drops the oldest point, so the count stays the same while the points
    // shift by one place. The name must still be "Add Point", although by count alone it could
    // pass for a move.
    SessionState full;
    for (int i = 0; i < crv415::kMaxPoints; ++i) {
        full.points.push_back({i, i});
    }
    SessionState dropped = full;
    crv415::AppendPoint(dropped.points, {500, 500});
    QCOMPARE(crv415::EditStepName(full, dropped), QStringLiteral("Add Point"));
    // Going from one point to none is a deletion; the row that goes from three points to none is a
    // "Clear".
    SessionState one;
    one.points = Points({{1, 1}});
    QCOMPARE(crv415::EditStepName(one, SessionState{}), QStringLiteral("Delete Point"));
}

void TestKeepingWork::undoRestoresEachStepExactly() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    QUndoStack &stack = w->History().Stack();
    QCOMPARE(stack.count(), 0);
    QVERIFY(!w.controls.actEditUndo->isEnabled());

    // A full list, then one more click: the oldest point goes, and comes back on undo.
    std::vector<TPoint> full;
    for (int i = 0; i < crv415::kMaxPoints; ++i) {
        // The height grows by 8 with each point, so no two points coincide and a click can single
        // one out. The first two are (200, 40) and (208, 48).
        full.push_back({200 + 8 * (i % 60), 40 + 8 * i});
    }
    // The list is set behind the window's back, so SessionChanged has to report it before the
    // click. The last undo below must come back to exactly this list.
    w->Points().points = full;
    w->SessionChanged();
    w.click({700, 20});
    std::vector<TPoint> added = full;
    crv415::AppendPoint(added, {700, 20});
    QCOMPARE(w->Points().points, added);
    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Add Point"));

    // Control and a click delete the point there. Adding (700, 20) pushed out (200, 40), so (208,
    // 48) is now the oldest point, and the expected list loses its first entry.
    w.click({208, 48}, Qt::ControlModifier);
    std::vector<TPoint> deleted = added;
    deleted.erase(deleted.begin());
    QCOMPARE(w->Points().points, deleted);
    w.controls.actFileClear->trigger();
    QVERIFY(w->Points().points.empty());
    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Clear"));

    // Three steps are undone: the clear, the deletion and the added point. The status bar must
    // follow each one, not only the list.
    for (const auto &expected : {deleted, added, full}) {
        w.controls.actEditUndo->trigger();
        QCOMPARE(w->Points().points, expected);
        QCOMPARE(w->StatusText(1), QStringLiteral(" Points: %1").arg(expected.size()));
    }
    QCOMPARE(w.controls.actEditRedo->text(), QStringLiteral("&Redo Add Point"));
    for (const auto &expected : {added, deleted, std::vector<TPoint>{}}) {
        w.controls.actEditRedo->trigger();
        QCOMPARE(w->Points().points, expected);
    }
    QVERIFY(!w.controls.actEditRedo->isEnabled());
}

void TestKeepingWork::aDragIsOneStep() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w.click({300, 300});
    w.click({400, 300});
    const int steps = w->History().Stack().count();
    // The press lands on the first point and is followed by 20 moves, y from 302 to 340 in twos.
    // Together they may add one step only.
    w.press({300, 300});
    for (int y = 302; y <= 340; y += 2) {
        w.move({300, y});
    }
    w.release({300, 340});
    QCOMPARE(w->History().Stack().count(), steps + 1);
    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Move Point"));
    w.controls.actEditUndo->trigger();
    QCOMPARE(w->Points().points, Points({{300, 300}, {400, 300}}));

    // A slider dragged from 100 to 40 through every value in between is one step too.
    w.controls.parameters.sliderTCount->setSliderDown(true);
    for (int value = 99; value >= 40; --value) {
        w.controls.parameters.sliderTCount->setValue(value);
    }
    w.controls.parameters.sliderTCount->setSliderDown(false);
    // The count is steps + 1 again, not steps + 2: the undone drag was still on the stack as a
    // step to redo, and QUndoStack discards such steps when a new one is pushed.
    QCOMPARE(w->History().Stack().count(), steps + 1);
    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Change T Values"));
    w.controls.actEditUndo->trigger();
    QCOMPARE(w.controls.parameters.sliderTCount->value(), 100);
    QCOMPARE(w->Points().points, Points({{300, 300}, {400, 300}}));
}

void TestKeepingWork::controlsKnotsAndAlgorithmAreSteps() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    const QString first = w->Algorithms().CurrentAlgorithmName();
    // Six steps follow: the algorithm, the degree, the box on, the box off, and the knots twice.
    // The entry at 5 must not be the current algorithm, or there would be no change to undo.
    w->Algorithms().Items().at(5)->trigger();
    w.controls.parameters.sliderDegree->setValue(2);
    w.controls.parameters.chkEPContinuity->setChecked(true);
    w.controls.parameters.chkEPContinuity->setChecked(false);
    // Typing the text is no step of its own; the button's click is. The undo names checked below
    // leave no place for an extra step.
    w.controls.knots.editKnot->setText(QStringLiteral("0,0,1,2,3"));
    w->Knots().btnSetKnotsClick();
    // Kept so that the undo can be checked on the parsed knots as well as on the text in the
    // field.
    const std::vector<int32_t> knots = w->Knots().knots;
    w.controls.knots.editKnot->setText(QStringLiteral("5"));
    w->Knots().btnSetKnotsClick();

    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Set Knots"));
    w.controls.actEditUndo->trigger();
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0,0,1,2,3"));
    QCOMPARE(w->Knots().knots, knots);
    // Newest first. Switching the box on and off again ends where it began, yet it stays two
    // steps, so its name comes up twice.
    for (const char *name :
         {"Set Knots", "Endpoint Continuity", "Endpoint Continuity", "Change Degree"}) {
        QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo ") + QLatin1String(name));
        w.controls.actEditUndo->trigger();
    }
    QVERIFY(!w.controls.parameters.chkEPContinuity->isChecked());
    QCOMPARE(w.controls.parameters.sliderDegree->value(), 3);
    QCOMPARE(w.controls.actEditUndo->text(), QStringLiteral("&Undo Choose Algorithm"));
    w.controls.actEditUndo->trigger();
    QCOMPARE(w->Algorithms().CurrentAlgorithmName(), first);
    QVERIFY(!w.controls.actEditUndo->isEnabled());
}

void TestKeepingWork::theModulesOwnChangesAreNoSteps() {
    auto *record = crv415::test::FixtureRecordOf(FixtureModule(QStringLiteral("all")));
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // The record is shared with the loaded fixture module and tells it what to do when it is
    // called. Here it switches the polyline off during the drawing that the click and grabSurface
    // bring about.
    record->action = FIXTURE_ACT_POLYLINE_OFF;
    w.click({300, 300});
    w.grabSurface();
    // Taken back before the undo. Otherwise the module would switch the polyline off again at the
    // next drawing and hide an undo that had wrongly switched it on.
    record->action = FIXTURE_ACT_NOT;
    QVERIFY(w->Host().Suspension().isEmpty());
    QVERIFY(!w.controls.parameters.chkDisplyPolyline->isChecked());
    QCOMPARE(w->History().Stack().count(), 1);
    // Undoing the click takes the point away and leaves the module's choice alone.
    w.controls.actEditUndo->trigger();
    QVERIFY(w->Points().points.empty());
    QVERIFY(!w.controls.parameters.chkDisplyPolyline->isChecked());
}

void TestKeepingWork::aStepHoldsWhatChanged_data() {
    QTest::addColumn<SessionState>("before");
    QTest::addColumn<SessionState>("after");
    // What the change may hold at most, beyond its own size.
    QTest::addColumn<int>("bytes");
    SessionState full;
    for (int i = 0; i < crv415::kMaxPoints; ++i) {
        // Each x is different, so no point equals another and a shifted list can be told from an
        // edited one.
        full.points.push_back({200 + i * 9, 100 + i % 7});
    }
    // At two bytes a character this text takes 200000 bytes, so a step that kept a whole copy
    // would go far over the limit of 100 that most rows set.
    full.knotText = QString(100000, QLatin1Char('1'));
    const auto with = [&full](auto change) {
        SessionState state = full;
        change(state);
        return state;
    };
    QTest::newRow("a point added")
        << with([](SessionState &s) { s.points.pop_back(); }) << full << 100;
    // Every position changes here, the first from (200, 100) to (209, 101), yet only one point
    // left and one came. The limit of 100 holds only if the change is kept that way and not place
    // by place.
    QTest::newRow("the oldest point dropped for a new one") << full << with([](SessionState &s) {
        s.points.erase(s.points.begin());
        s.points.push_back({1, 1});
    }) << 100;
    QTest::newRow("a point moved")
        << full << with([](SessionState &s) { s.points[30].X += 5; }) << 100;
    QTest::newRow("a point deleted")
        << full << with([](SessionState &s) { s.points.erase(s.points.begin() + 7); }) << 100;
    QTest::newRow("Clear holds the points")
        << full << with([](SessionState &s) { s.points.clear(); }) << 1200;
    // 50000 characters before the changed one and 49999 after it are the same, and none of them
    // may be kept.
    QTest::newRow("one knot changed in a long text")
        << full << with([](SessionState &s) { s.knotText[50000] = QLatin1Char('2'); }) << 100;
    QTest::newRow("a knot added at the end")
        << full << with([](SessionState &s) { s.knotText += QStringLiteral(" 9"); }) << 100;
    QTest::newRow("the degree") << full << with([](SessionState &s) { s.degree = 5; }) << 100;
    QTest::newRow("algorithm and settings at once") << full << with([](SessionState &s) {
        s.algorithm = QStringLiteral("DrawSpline");
        s.displayShells = false;
        s.tValues = 7;
    }) << 100;
    // The text alone needs 200000 bytes, which leaves 1000 for the points and the rest.
    QTest::newRow("everything") << SessionState{} << full << 201000;
}

void TestKeepingWork::aStepHoldsWhatChanged() {
    QFETCH(SessionState, before);
    QFETCH(SessionState, after);
    QFETCH(int, bytes);
    // A change holds differences, not whole states, so Redo must be given the state before it and
    // Undo the state after it. Running one after the other on the same copy keeps to that, and
    // both results must match exactly.
    const crv415::SessionChange change(before, after);
    SessionState state = before;
    change.Redo(state);
    QCOMPARE(state, after);
    change.Undo(state);
    QCOMPARE(state, before);
    // Bytes() counts the object itself too, so its size is added to the row's allowance.
    QVERIFY2(change.Bytes() <= sizeof(change) + static_cast<size_t>(bytes),
             qPrintable(QString::number(change.Bytes())));
}

// The oldest steps go at either limit; what is kept undoes as before, and the saved state
// stays among the steps kept.
void TestKeepingWork::theHistoryKeepsWithinItsLimits() {
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // Only the number of steps is limited here; the byte limit keeps its default. Of eight clicks
    // the three oldest steps go, so undoing the five that are left ends at three points and not at
    // none.
    w->History().SetLimits({5, crv415::UndoLimits{}.bytes});
    for (int i = 0; i < 8; ++i) {
        w.click({220 + i * 20, 300});
    }
    QCOMPARE(w->History().Stack().count(), 5);
    while (w.controls.actEditUndo->isEnabled()) {
        w.controls.actEditUndo->trigger();
    }
    QCOMPARE(w->Points().points.size(), size_t(3));

    QTemporaryDir dir;
    const int64_t limit = 64 * 1024;
    // 300 clicks cannot reach 1000 steps, so only the byte limit can remove steps in this part.
    w->History().SetLimits({1000, limit});
    int64_t most = 0;
    for (int i = 0; i < 300; ++i) {
        w.click({220 + i % 50 * 10, 200 + i / 50 * 20});
        // Taken after each click, so that going over the limit for a moment would show as well,
        // not just a total that is too high at the end.
        most = std::max(most, w->History().Bytes());
        // Five more clicks follow the save, 295 to 299, so exactly five undos lead back to the
        // saved state.
        if (i == 294) {
            QVERIFY(w->Document().Save(dir.filePath("saved.crv415")));
        }
    }
    QVERIFY2(most <= limit, qPrintable(QString::number(most)));
    const int kept = w->History().Stack().count();
    // Above 10, so the five undos and the saved state lie well within what is kept; below 300, so
    // the limit really did remove steps.
    QVERIFY2(kept > 10 && kept < 300, qPrintable(QString::number(kept)));
    const SessionState before = w->CaptureSession();
    for (int i = 0; i < 5; ++i) {
        w.controls.actEditUndo->trigger();
    }
    QVERIFY(!w->History().IsModified());
    // The list is full, so each undone click takes away the newest point and brings back a dropped
    // one. The size stays the same, and after five undos the last point is the one that was sixth
    // from the end.
    QCOMPARE(w->Points().points.size(), before.points.size());
    QCOMPARE(w->Points().points.back(), before.points[before.points.size() - 6]);
    while (w.controls.actEditUndo->isEnabled()) {
        w.controls.actEditUndo->trigger();
    }
    // Undoing past the saved state counts as a modification too, just as clicking beyond it does.
    QVERIFY(w->History().IsModified());
    for (int i = 0; i < kept; ++i) {
        w.controls.actEditRedo->trigger();
    }
    QCOMPARE(w->CaptureSession(), before);
}

void TestKeepingWork::openingAndSavingSetTheHistorysStart() {
    QTemporaryDir dir;
    MainWindowFixture w(kReference);
    QVERIFY(!w->History().IsModified());
    w.click({300, 300});
    QVERIFY(w->History().IsModified());
    QVERIFY(w->Document().Save(dir.filePath("a.crv415")));
    QVERIFY(!w->History().IsModified());
    w.click({400, 300});
    QVERIFY(w->History().IsModified());
    // Undoing back to the state that was saved makes the session unmodified again; no new save is
    // needed.
    w.controls.actEditUndo->trigger();
    QVERIFY(!w->History().IsModified());

    SessionState other;
    other.points = Points({{250, 250}});
    QCOMPARE(w->OpenSessionFile(SaveSession(dir, "b.crv415", other)),
             crv415::SessionDocument::OpenResult::Opened);
    // Opening empties the history, so an undo cannot mix steps of the earlier session into the
    // opened one.
    QCOMPARE(w->History().Stack().count(), 0);
    QVERIFY(!w->History().IsModified());
}

void TestKeepingWork::closingAsksOnlyWhenModified() {
    MainWindowFixture w(kReference);
    {
        // With no choices given, a question would be answered with Cancel and close() would fail,
        // so both checks catch one that should not be asked.
        SaveAnswers answers({});
        QVERIFY(w->close());
        QVERIFY(answers.asked.isEmpty());
    }
    // Closing only hides the window, as the fixture still owns it, so it can be shown and used
    // again.
    w->show();
    w.click({300, 300});
    {
        SaveAnswers answers({SaveChoice::Cancel});
        QVERIFY(!w->close());
        QCOMPARE(answers.asked,
                 QStringList{QStringLiteral("Save changes to Untitled before closing?")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->Points().points, Points({{300, 300}}));
    }
    {
        // The cancelled close left the session modified, so the same window asks again here.
        SaveAnswers answers({SaveChoice::Discard});
        QVERIFY(w->close());
        QCOMPARE(answers.asked.size(), 1);
    }
}

void TestKeepingWork::saveFromTheQuestion() {
    QTemporaryDir dir;
    const QString path = dir.filePath("work.crv415");
    MainWindowFixture w(kReference);
    w.click({300, 300});
    {
        // The file dialog cancelled: nothing saved, the window stays.
        SaveAnswers answers({SaveChoice::Save});
        DialogAnswers dialogs({});
        QVERIFY(!w->close());
        QVERIFY(!QFile::exists(path));
    }
    {
        SaveAnswers answers({SaveChoice::Save});
        DialogAnswers dialogs({path});
        QVERIFY(w->close());
    }
    const auto read = crv415::ReadSessionFile(path);
    QCOMPARE(std::get<SessionState>(read).points, Points({{300, 300}}));

    // A save that fails keeps the window open, and the question names the file.
    w->show();
    // The save before made the session unmodified; without a new change there would be no
    // question.
    w.click({400, 300});
    QFile::remove(path);
    // With its folder gone the file cannot be written. The session already has a name, so no
    // answer for a file dialog is prepared.
    QVERIFY(dir.remove());
    crv415::test::MessageCapture capture;
    SaveAnswers answers({SaveChoice::Save});
    QVERIFY(!w->close());
    QCOMPARE(answers.asked,
             QStringList{QStringLiteral("Save changes to work.crv415 before closing?")});
    QCOMPARE(capture.messages.size(), 1);
}

void TestKeepingWork::openAsksFirst() {
    QTemporaryDir dir;
    SessionState other;
    other.points = Points({{250, 250}});
    const QString path = SaveSession(dir, "other.crv415", other);
    MainWindowFixture w(kReference);
    w.click({300, 300});
    {
        SaveAnswers answers({SaveChoice::Cancel});
        DialogAnswers dialogs({path});
        w.controls.actFileOpen->trigger();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(w->Points().points, Points({{300, 300}}));
        // The one prepared answer is used up, so SaveAnswers falls back to Cancel. A cancelled
        // question is reported as Failed, and the points stay.
        QCOMPARE(w->Document().OpenAfterQuestion(path),
                 crv415::SessionDocument::OpenResult::Failed);
        QCOMPARE(w->Points().points, Points({{300, 300}}));
    }
    SaveAnswers answers({SaveChoice::Discard});
    DialogAnswers dialogs({path});
    w.controls.actFileOpen->trigger();
    QCOMPARE(w->Points().points, other.points);
}

void TestKeepingWork::recentFilesKeepEightNewestFirst() {
    crv415::RecentFiles recent;
    for (int i = 1; i <= 10; ++i) {
        recent.Add(QStringLiteral("/s/%1.crv415").arg(i));
    }
    // After ten additions the list holds 10 down to 3. Adding 5 again moves it to the front
    // instead of listing it twice, so 3 is still there as the last of the eight.
    recent.Add(QStringLiteral("/s/5.crv415"));
    const QStringList expected{"/s/5.crv415", "/s/10.crv415", "/s/9.crv415", "/s/8.crv415",
                               "/s/7.crv415", "/s/6.crv415",  "/s/4.crv415", "/s/3.crv415"};
    QCOMPARE(recent.Paths(), expected);
    QVERIFY(recent.Store());
    QCOMPARE(crv415::RecentFiles::Load().Paths(), expected);

    // What another program put there is read with care.
    QSettings(QStringLiteral("CRV415"), QStringLiteral("CRV415"))
        .setValue(QStringLiteral("recentSessions"),
                  QStringList{"relative.crv415", "/a.crv415", "/a.crv415", ""});
    // The relative path, the second "/a.crv415" and the empty entry are all dropped on loading.
    QCOMPARE(crv415::RecentFiles::Load().Paths(), QStringList{"/a.crv415"});
}

void TestKeepingWork::openRecentMenu() {
    QTemporaryDir dir;
    SessionState first;
    first.points = Points({{250, 250}});
    SessionState second;
    second.points = Points({{260, 260}, {270, 270}});
    const QString a = SaveSession(dir, "a.crv415", first);
    const QString b = SaveSession(dir, "b.crv415", second);
    {
        // This window must be gone before the next one is made, so that the second list can come
        // only from the settings. Saving under a name puts the file on the list just as opening
        // does, which gives b, c, a.
        MainWindowFixture w(kReference);
        QCOMPARE(MenuTexts(*w.controls.mnuOpenRecent), (QStringList{"-", "&Clear Menu"}));
        w->OpenSessionFile(a);
        QVERIFY(w->Document().Save(dir.filePath("c.crv415")));
        w->OpenSessionFile(b);
    }
    // The next start lists them, newest first.
    MainWindowFixture w(kReference);
    QCOMPARE(MenuTexts(*w.controls.mnuOpenRecent),
             (QStringList{"&1 b.crv415", "&2 c.crv415", "&3 a.crv415", "-", "&Clear Menu"}));
    // Position 2 is a.crv415. Opening it moves it to the front and makes the order a, b, c, so
    // position 1 below is b.crv415, the file removed in the meantime.
    w.controls.mnuOpenRecent->actions().at(2)->trigger();
    QCOMPARE(w->Points().points, first.points);
    QCOMPARE(w->Recent().Paths().front(), a);

    // A file that is gone leaves the list with a notice; nothing else changes.
    QVERIFY(QFile::remove(b));
    crv415::test::MessageCapture capture;
    w.controls.mnuOpenRecent->actions().at(1)->trigger();
    QCOMPARE(capture.messages.size(), 1);
    QVERIFY(capture.messages.front().contains(QStringLiteral("no longer exists")));
    QCOMPARE(w->Points().points, first.points);
    QCOMPARE(MenuTexts(*w.controls.mnuOpenRecent),
             (QStringList{"&1 a.crv415", "&2 c.crv415", "-", "&Clear Menu"}));

    w.controls.mnuOpenRecent->actions().last()->trigger();
    QCOMPARE(MenuTexts(*w.controls.mnuOpenRecent), (QStringList{"-", "&Clear Menu"}));
    QVERIFY(!w.controls.mnuOpenRecent->actions().last()->isEnabled());
    // Clearing must reach the settings too, or the files would be back at the next start.
    QVERIFY(crv415::RecentFiles::Load().Paths().isEmpty());
}

void TestKeepingWork::droppedFiles() {
    QTemporaryDir dir;
    SessionState dropped;
    dropped.points = Points({{250, 250}, {300, 260}});
    const QString session = SaveSession(dir, "dropped.crv415", dropped);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // Makes the session modified, so that dropping another one has something to ask about.
    w.click({300, 300});
    {
        SaveAnswers answers({SaveChoice::Discard});
        Drop(*w.window, session);
        QCOMPARE(answers.asked.size(), 1);
    }
    QCOMPARE(w->Points().points, dropped.points);
    QCOMPARE(w->Document().FileName(), session);

    // A module file loads in place of the one that runs; the session stays.
    Drop(*w.window, kReference);
    QCOMPARE(w->Host().Location().explicitPath, std::optional<QString>(kReference));
    QCOMPARE(w->Points().points, dropped.points);
    crv415::test::MessageCapture capture;
    // The drag is accepted although the file does not exist, since Drop checks that. The failure
    // comes only with the attempt to load it, and the module's location must then stay as it was.
    Drop(*w.window, dir.filePath("missing.so"));
    QCOMPARE(capture.messages.size(), 1);
    // The box says why, as the reload's line does.
    QVERIFY2(capture.messages[0].startsWith(QStringLiteral("Unable to reload missing.so: ")),
             qPrintable(capture.messages[0]));
    QCOMPARE(w->Host().Location().explicitPath, std::optional<QString>(kReference));

    // Anything else is refused.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt"))});
    // Only the enter event is sent, as a refused drag is not followed by a drop. Neither this file
    // nor missing.so exists, so it is the name and not the absence that makes the difference.
    QDragEnterEvent enter({400, 300}, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.window.get(), &enter);
    QVERIFY(!enter.isAccepted());
}

// The class is declared in a .cpp file, so its moc output has to be included here at the end,
// after the declaration.
QTEST_MAIN(TestKeepingWork)
#include "tst_keepingwork.moc"
