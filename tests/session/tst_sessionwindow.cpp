// Sessions through the window: a session saved and opened in a fresh window
// comes back whole; a bad file changes nothing and says what is wrong; the File
// commands; and the recovery file kept while the program runs and offered after
// an abnormal end.
#include "core/prompts.h"
#include "session/recoverystore.h"
#include "session/recoverywriter.h"
#include "session/sessionfile.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using crv415::FileDialogKind;
using crv415::SessionState;
using crv415::test::DialogAnswers;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

// The module path comes from the build as a string literal. Tests that compare or measure drawings
// load this module; the others use the fixture modules.
const QString kReference = QStringLiteral(CRV415_REFERENCE_MODULE);

// Answers the questions with answer and keeps their texts.
struct QuestionAnswers {
    // The installed function keeps a pointer to this object, so the object must stay where it is
    // and outlive the windows that may ask. The tests therefore declare it before those windows.
    explicit QuestionAnswers(bool answer) {
        crv415::test::Answers().question = [this, answer](const QString &text) {
            asked << text;
            return answer;
        };
    }
    // Removes the function together with the object it points to; otherwise a question in a later
    // test would write into a destroyed list.
    ~QuestionAnswers() { crv415::test::Answers().question = {}; }

    QStringList asked;
};

// The file closes on return, so its bytes are on disk before the path is used. Failure goes to
// qFatal because QVERIFY returns without a value and cannot be used in a function that returns
// one.
QString WriteBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

// Sets every field away from its start-up value the way a user does: clicks, the menu, the
// sliders, the boxes and the knot bar.
void EditEverything(MainWindowFixture &w) {
    // The click order becomes the point order, and sessionComesBackWhole relies on it when it
    // looks at the third point.
    for (const QPoint p : {QPoint(300, 400), QPoint(350, 150), QPoint(550, 160), QPoint(650, 420),
                           QPoint(700, 300)}) {
        w.click(p);
    }
    // Drags the third point by its handle from (550, 160) to (560, 140), so a captured session has
    // 560 as the x of points[2].
    w.press({550, 160});
    w.move({560, 140});
    w.release({560, 140});
    // Item 5 is the B-spline, which brings up the knot bar used further down.
    w->Algorithms().Items().at(5)->trigger();
    // T goes first because the shell range follows it: 19 T values allow shells 0 to 18, and 7
    // lies inside.
    w.controls.parameters.sliderTCount->setValue(19);
    w.controls.parameters.sliderTShell->setValue(7);
    w.controls.parameters.sliderKCount->setValue(2);
    w.controls.parameters.sliderDegree->setValue(2);
    w.controls.parameters.chkDisplayShells->setChecked(false);
    w.controls.parameters.chkDisplyPolyline->setChecked(false);
    // Typing does not yet change the knots; the button's handler below takes the text over.
    w.controls.knots.editKnot->setText(QStringLiteral("0, 0 0 1 2"));
    w->Knots().btnSetKnotsClick();
    // Comes last because the knot edit is disabled while a session with this box checked is shown,
    // and the knots have to be entered before that.
    w.controls.parameters.chkEPContinuity->setChecked(true);
}

// The sound base for the bad files. The helpers below change one thing in it, so the message a row
// expects can come from that change alone. Its four points have different coordinates and the
// indexes 0 to 3.
QJsonObject ValidObject() {
    SessionState state;
    state.points = {{210, 10}, {220, 20}, {230, 30}, {240, 40}};
    state.algorithm = QStringLiteral("DrawNLI");
    return QJsonDocument::fromJson(crv415::SessionToJson(state)).object();
}

QByteArray Json(const QJsonObject &object) {
    return QJsonDocument(object).toJson();
}

// Replaces the value when the key exists and adds the key when it does not.
QByteArray With(const QString &key, const QJsonValue &value) {
    QJsonObject object = ValidObject();
    object[key] = value;
    return Json(object);
}

// A valid session whose value of key is written as text, which a document cannot write.
QByteArray WithWritten(const QString &key, const QByteArray &text) {
    // The quotation marks belong to the search text. They are stripped for the value and put back
    // by the JSON writer, so the replacement removes them too: "degree": "placeholder" becomes
    // "degree": 01, a bare number and not a text.
    const QByteArray placeholder = "\"placeholder\"";
    return With(key, QString::fromLatin1(placeholder.mid(1, placeholder.size() - 2)))
        .replace(placeholder, text);
}

QByteArray Without(const QString &key) {
    QJsonObject object = ValidObject();
    object.remove(key);
    return Json(object);
}

// The array taken from the object is a copy, so it has to be put back after the change. The index
// must be one of the base's four points.
QByteArray WithPoint(int index, const QJsonValue &point) {
    QJsonObject object = ValidObject();
    QJsonArray points = object["points"].toArray();
    points[index] = point;
    object["points"] = points;
    return Json(object);
}

// Point i lies at (i, i), so every point is valid and only their number can be refused.
QByteArray WithPoints(int count) {
    QJsonArray points;
    for (int i = 0; i < count; ++i) {
        points.append(QJsonObject{{"x", i}, {"y", i}});
    }
    return With("points", points);
}

// The session files in a recovery folder; a running instance also keeps its lock there.
QStringList RecoveryFiles(const QString &folder) {
    // The listing does not descend into subfolders, so files moved to "kept" are not counted
    // either.
    return QDir(folder).entryList({"*.crv415"}, QDir::Files);
}

SessionState StateWithPoints(std::vector<TPoint> points) {
    SessionState state;
    state.points = std::move(points);
    return state;
}

// The one recovery file's session; a session with a point at (-1, -1) when there is none, or
// more, and at (-2, -2) when it cannot be read, so a comparison shows it.
SessionState RecoveredFile(const QString &folder) {
    // Failures come back as marker sessions and not as failed checks because callers poll this
    // function until the file appears. Each marker holds one point, so a caller reading
    // points.at(0) gets -1 or -2 and no exception while it waits.
    const QStringList files = QDir(folder).entryList({"*.crv415"}, QDir::Files);
    if (files.size() != 1) {
        return StateWithPoints({{-1, -1}});
    }
    auto read = crv415::ReadSessionFile(QDir(folder).filePath(files[0]));
    return std::holds_alternative<SessionState>(read) ? std::get<SessionState>(read)
                                                      : StateWithPoints({{-2, -2}});
}

} // namespace

// A fixture owns a window: the arrow reaches the window itself, controls its widgets, and capture
// the messages it would have shown. Questions and file dialogs are answered by functions the tests
// install. A window keeps recovery files once StartRecovery is called with a folder, so the
// recovery tests call it themselves, after preparing what the folder should hold.
class TestSessionWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sessionComesBackWhole();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void algorithmTheModuleLacks();
    void saveAsksOnceThenKeepsTheName();
    void cancelledDialogsDoNothing();
    void failuresAreShown();
    void exportedPictureIsTheDrawingArea();
    void windowsOfTestsKeepNoRecovery();
    void recoveryFollowsEveryChange();
    void recoveryOffered_data();
    void recoveryOffered();
    void restoreThenOpen_data();
    void restoreThenOpen();
    void damagedRecoveryIsKeptAndShown();
    void unwritableRecoveryFolderIsShown();

private:
    // Assigning a new folder removes the previous one with its files. Since init runs before each
    // test and each data row, no lost session passes from one to the next.
    std::unique_ptr<QTemporaryDir> recovery_;
};

void TestSessionWindow::initTestCase() {
    // Must come before the first window, so that the standard folders looked up from then on are
    // Qt's test ones and not the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSessionWindow::init() {
    // Test programs of other builds may run at the same time and share the test-mode
    // folders, so each test keeps its recovery files in a folder of its own.
    recovery_ = std::make_unique<QTemporaryDir>();
}

void TestSessionWindow::sessionComesBackWhole() {
    QTemporaryDir dir;
    MainWindowFixture first(kReference);
    EditEverything(first);
    const SessionState saved = first->CaptureSession();
    // These checks make sure the edits took effect. Had a click or a menu item done nothing, two
    // windows with start-up values would still compare equal below.
    QCOMPARE(saved.points.size(), size_t(5));
    QCOMPARE(saved.points[2].X, 560);
    QCOMPARE(saved.algorithm, QStringLiteral("DrawBSpline"));
    QCOMPARE(saved.shell, 7);
    QVERIFY(saved.endpointContinuity);
    QVERIFY(first->Document().Save(dir.filePath("whole.crv415")));
    // The module draws for the newest window only, so the picture is taken now.
    const QImage picture = first.grabSurface();
    const std::vector<int32_t> knots = first->Knots().knots;
    const QString shellLabel = first.controls.parameters.lblTShellCount->text();

    MainWindowFixture second(kReference);
    // From few T values, so the shell position only fits once T is set.
    second.controls.parameters.sliderTCount->setValue(2);
    QCOMPARE(second->OpenSessionFile(dir.filePath("whole.crv415")), TfrmCRV415::OpenResult::Opened);
    QCOMPARE(second->CaptureSession(), saved);
    QVERIFY(second.capture.messages.isEmpty());
    QCOMPARE(second->Document().FileName(), dir.filePath("whole.crv415"));
    // What the user sees: panels, labels, status and the curves drawn from the
    // same knots.
    QVERIFY(second.controls.knots.pnlKnots->isVisible());
    QVERIFY(!second.controls.knots.editKnot->isEnabled());
    QCOMPARE(second.controls.parameters.lblTValueCount->text(), QStringLiteral("19"));
    // The range has to follow the opened T values, 19 giving 18, although this window was set to 2
    // before.
    QCOMPARE(second.controls.parameters.sliderTShell->maximum(), 18);
    QCOMPARE(second->StatusText(0), QStringLiteral(" Method: B-Spline"));
    QCOMPARE(second->StatusText(1), QStringLiteral(" Points: 5"));
    // Compares the pixels, so a setting that reached the controls but not the module shows up
    // here.
    QCOMPARE(second.grabSurface(), picture);
    QCOMPARE(second->Knots().knots, knots);
    // The module relabels the shell range as it draws.
    QCOMPARE(second.controls.parameters.lblTShellCount->text(), shellLabel);
    // Two blank pictures would also be equal. Red across more than 100 pixels shows that a curve
    // was drawn.
    QVERIFY(crv415::test::Footprint(picture, crv415::test::kRed, picture.rect()).width() > 100);
}

// Each row holds a whole file and a part of the message it must give. The messages name the key or
// the point index, so that a user can find the place in the file.
void TestSessionWindow::badFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray valid = Json(ValidObject());
    // The file is not zero bytes long: one that holds nothing but white space also counts as
    // empty.
    QTest::newRow("empty") << QByteArray("\n") << "the file is empty";
    QTest::newRow("not JSON") << QByteArray("points: 1 2 3") << "it is not valid JSON (";
    QTest::newRow("truncated") << valid.left(valid.size() / 2) << "it looks truncated";
    // The object itself is complete, so a reader that stopped at its closing brace would accept
    // this.
    QTest::newRow("garbage after the object") << valid + "}"
                                              << "it is not valid JSON (";
    QTest::newRow("a list") << QByteArray("[1, 2]") << "not a CRV415 session file";
    QTest::newRow("another format")
        << With("format", "crv415-picture") << "it is not a CRV415 session file";
    QTest::newRow("no format") << Without("format") << "it is not a CRV415 session file";
    // A version above 1 gets its own message because the file may be sound and the program too
    // old, while 0 below is a version that no session has.
    QTest::newRow("newer version")
        << With("version", 2) << "written by a newer version of CRV415 (session format 2";
    QTest::newRow("version 0") << With("version", 0) << "version is 0, which no session";
    QTest::newRow("version as text")
        << With("version", "1") << "version should be a whole number, not a text";
    QTest::newRow("66 points") << WithPoints(66) << "points holds 66 points, more than the 65";
    QTest::newRow("fraction") << WithPoint(3, QJsonObject{{"x", 12.5}, {"y", 1}})
                              << "points[3].x is not a whole number (12.5)";
    // One above the largest 32-bit value, 2147483647; the next row goes one below the smallest,
    // -2147483648. Both are written as doubles because they do not fit an int.
    QTest::newRow("x beyond 32 bits") << WithPoint(0, QJsonObject{{"x", 2147483648.0}, {"y", 1}})
                                      << "points[0].x is beyond the 32-bit range (2147483648)";
    QTest::newRow("y beyond 32 bits") << WithPoint(1, QJsonObject{{"x", 1}, {"y", -2147483649.0}})
                                      << "points[1].y is beyond the 32-bit range (-2147483649)";
    // The number is placed in the text directly, and the message must repeat its digits as the
    // file has them.
    QTest::newRow("a fraction closer to whole than a double")
        << WithWritten("tValues", "100.00000000000001")
        << "tValues is not a whole number (100.00000000000001)";
    // The message shows 3e9 as written and not 3000000000, so the user can search the file for it.
    QTest::newRow("beyond 32 bits as written")
        << WithWritten("degree", "3e9") << "degree is beyond the 32-bit range (3e9)";
    // A 1 with 400 zeros, 401 characters, is beyond the largest double of about 1.8e308. The
    // message shortens it to its first and last digits and gives the length and position.
    QTest::newRow("a number too large for a double")
        << WithWritten("tValues", "1" + QByteArray(400, '0'))
        << "the number 10000000000000000000…0000000000 (401 characters) is too large (at byte ";
    QTest::newRow("a number too large in its exponent")
        << WithWritten("degree", "-2.5E+400") << "the number -2.5E+400 is too large";
    // Smaller than the smallest positive double, this would turn into 0 when converted, which is a
    // whole number. It must be refused as a fraction, not reported as a degree of 0.
    QTest::newRow("a fraction too small for a double")
        << WithWritten("degree", "1e-400") << "the number 1e-400 is not a whole number";
    // The same kind of value without an exponent. The number is too long to be shown in full, so
    // the row checks the words that follow it.
    QTest::newRow("a fraction too small, in its digits")
        << WithWritten("degree", "0." + QByteArray(400, '0') + "1")
        << "is not a whole number (at byte ";
    // JSON does not allow a leading zero, so this is a fault of syntax and not of range.
    QTest::newRow("a malformed number") << WithWritten("degree", "01") << "it is not valid JSON (";
    QTest::newRow("y missing") << WithPoint(2, QJsonObject{{"x", 1}}) << "points[2].y is missing";
    QTest::newRow("point as a list") << WithPoint(1, QJsonArray{1, 2})
                                     << "points[1] should be an object with x and y, not a list";
    QTest::newRow("points missing") << Without("points") << "points is missing";
    QTest::newRow("T values 0") << With("tValues", 0) << "tValues is 0, outside 1..100";
    QTest::newRow("T values 101") << With("tValues", 101) << "tValues is 101, outside 1..100";
    QTest::newRow("T values as text")
        << With("tValues", "50") << "tValues should be a whole number, not a text";
    // 19 is fine as a shell in general but not with 19 T values, where the last is 18. The message
    // therefore states which T count the range belongs to.
    QJsonObject shellAboveItsMaximum = ValidObject();
    shellAboveItsMaximum["tValues"] = 19;
    shellAboveItsMaximum["displayedShell"] = 19;
    QTest::newRow("shell above the maximum of T 19")
        << Json(shellAboveItsMaximum)
        << "displayedShell is 19, outside 0..18, the range with 19 T values";
    QTest::newRow("shell -1") << With("displayedShell", -1)
                              << "displayedShell is -1, outside 0..100";
    QTest::newRow("levels 11") << With("approximationLevels", 11)
                               << "approximationLevels is 11, outside 1..10";
    QTest::newRow("degree 0") << With("degree", 0) << "degree is 0, outside 1..10";
    QTest::newRow("degree missing") << Without("degree") << "degree is missing";
    QTest::newRow("box as number")
        << With("displayShells", 1) << "displayShells should be true or false, not a number";
    QTest::newRow("knot text as number")
        << With("knotText", 5) << "knotText should be a text, not a number";
    // The message goes on to list further names; the row checks how it begins.
    QTest::newRow("unknown algorithm")
        << With("algorithm", "DrawFoo") << "algorithm \"DrawFoo\" is none of DrawNLI, DrawBB";
    // The key is present with the value null, which must read differently from a missing key.
    QTest::newRow("algorithm null")
        << With("algorithm", QJsonValue()) << "algorithm should be a text, not null";
    QTest::newRow("session file as number")
        << With("sessionFile", 3) << "sessionFile should be a text, not a number";
}

void TestSessionWindow::badFileChangesNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    MainWindowFixture w(FixtureModule(QStringLiteral("all")), false);
    const QString good = WriteBytes(
        dir, "good.crv415", crv415::SessionToJson(StateWithPoints({{300, 300}, {400, 200}})));
    // A good session comes first, so the window has points and a file name that the failed opening
    // could destroy.
    QCOMPARE(w->OpenSessionFile(good), TfrmCRV415::OpenResult::Opened);
    // Moves the window away from what good.crv415 holds. Without this, a failure that fell back to
    // the opened file would look like no change.
    w.controls.parameters.sliderKCount->setValue(8);
    // Text typed but not yet set is also the user's work. The knots in use are compared separately
    // below because this text has not reached them.
    w.controls.knots.editKnot->setText(QStringLiteral("typed, not set"));
    const SessionState before = w->CaptureSession();
    const std::vector<int32_t> knots = w->Knots().knots;
    // Drops earlier messages so that the count of one belongs to the bad file.
    w.capture.messages.clear();

    const QString bad = WriteBytes(dir, "bad.crv415", content);
    QCOMPARE(w->OpenSessionFile(bad), TfrmCRV415::OpenResult::Failed);
    QCOMPARE(w.capture.messages.size(), 1);
    const QString message = w.capture.messages[0];
    QVERIFY2(message.startsWith("Cannot open the session file \"" + bad + "\": "),
             qPrintable(message));
    QVERIFY2(message.contains(problem), qPrintable(message));
    QCOMPARE(w->CaptureSession(), before);
    QCOMPARE(w->Knots().knots, knots);
    // The name must stay as well, or the next save would write the old session over the file that
    // could not be opened.
    QCOMPARE(w->Document().FileName(), good);
}

void TestSessionWindow::algorithmTheModuleLacks() {
    QTemporaryDir dir;
    SessionState state;
    state.points = {{300, 300}, {400, 250}};
    state.tValues = 30;
    state.shell = 10;
    state.algorithm = QStringLiteral("DrawBSpline");
    const QString path = dir.filePath("bspline.crv415");
    QVERIFY(crv415::WriteSessionFile(path, state).isEmpty());

    // This module lacks the B-spline that the file asks for.
    MainWindowFixture w(FixtureModule(QStringLiteral("spline_only")));
    w.capture.messages.clear();
    // A result apart from Failed, because the points and settings are taken over and only the
    // algorithm is not.
    QCOMPARE(w->OpenSessionFile(path), TfrmCRV415::OpenResult::AlgorithmMissing);
    QCOMPARE(w.capture.messages,
             QStringList{"The session file \"" + path +
                         "\" chooses the algorithm DrawBSpline, which " CRV415_MODULE_FILE_NAME
                         " does not export; the current algorithm stays."});
    // The rest of the session is there, the algorithm is the one chosen before.
    SessionState expected = state;
    expected.algorithm = QStringLiteral("DrawSpline");
    QCOMPARE(w->CaptureSession(), expected);
    QCOMPARE(w->StatusText(0), QStringLiteral(" Method: Cubic Spline"));
    // The knot bar belongs to the B-spline, so it must not appear when that algorithm could not be
    // chosen.
    QVERIFY(!w.controls.knots.pnlKnots->isVisible());

    // Where the module has it, opening chooses it as the menu does.
    MainWindowFixture all(FixtureModule(QStringLiteral("all")));
    QCOMPARE(all->OpenSessionFile(path), TfrmCRV415::OpenResult::Opened);
    // Both marks are checked: choosing item 5 has to clear the one on item 0, as a choice in the
    // menu would.
    QVERIFY(all->Algorithms().Items().at(5)->isChecked());
    QVERIFY(!all->Algorithms().Items().at(0)->isChecked());
    QCOMPARE(all->StatusText(0), QStringLiteral(" Method: B-Spline"));
    QVERIFY(all.controls.knots.pnlKnots->isVisible());
}

void TestSessionWindow::saveAsksOnceThenKeepsTheName() {
    QTemporaryDir dir;
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // The answer has no suffix, so the saved file must turn out as first.crv415. The object also
    // records each dialog asked for as its kind and the name it starts from.
    DialogAnswers dialogs({dir.filePath("first")});
    w.click({300, 300});
    w.controls.actFileSave->trigger();
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0].first, FileDialogKind::SaveSession);
    QCOMPARE(dialogs.asked[0].second, QStringLiteral("untitled.crv415"));
    const QString saved = dir.filePath("first.crv415");
    QCOMPARE(w->Document().FileName(), saved);
    QCOMPARE(std::get<SessionState>(crv415::ReadSessionFile(saved)), w->CaptureSession());

    // Saving again writes the same file without asking.
    w.click({400, 300});
    QTest::keySequence(w.window.get(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Still one dialog, while the file now holds two points instead of one: the save took place
    // and did not ask.
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(std::get<SessionState>(crv415::ReadSessionFile(saved)).points.size(), size_t(2));

    // Save As starts from the current name; Open reads the file the dialog names.
    dialogs.answers = {dir.filePath("second.crv415"), saved};
    QTest::keySequence(w.window.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(dialogs.asked.last(), std::make_pair(FileDialogKind::SaveSession, saved));
    QCOMPARE(w->Document().FileName(), dir.filePath("second.crv415"));
    // Empties the window, so the two points found after opening must have come from the file.
    w->actFileClearExecute();
    QTest::keySequence(w.window.get(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(dialogs.asked.last().first, FileDialogKind::OpenSession);
    QCOMPARE(w->Points().GetPointCount(), 2);
    QCOMPARE(w->Document().FileName(), saved);
    QVERIFY(w.capture.messages.isEmpty());
}

void TestSessionWindow::cancelledDialogsDoNothing() {
    QTemporaryDir dir;
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // With no answers to give, each dialog counts as cancelled.
    DialogAnswers dialogs({});
    w.click({300, 300});
    const SessionState before = w->CaptureSession();
    w.capture.messages.clear();
    for (QAction *command : {w.controls.actFileOpen, w.controls.actFileSave,
                             w.controls.actFileSaveAs, w.controls.actFileExportPicture}) {
        command->trigger();
    }
    // One dialog for each of the four commands. Save is among them because the session has no file
    // name yet.
    QCOMPARE(dialogs.asked.size(), 4);
    QCOMPARE(w->CaptureSession(), before);
    // A cancelled Save must not leave the session with a name, or the next Save would write
    // without asking.
    QVERIFY(w->Document().FileName().isEmpty());
    QVERIFY(w.capture.messages.isEmpty());
}

void TestSessionWindow::failuresAreShown() {
    QTemporaryDir dir;
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w.capture.messages.clear();
    // Neither folder in this path exists, and saving must report that and not create them.
    const QString noFolder = dir.filePath("missing/folder/x.crv415");
    QVERIFY(!w->Document().Save(noFolder));
    QVERIFY(!w->Document().ExportPicture(dir.filePath("missing/folder/x.png")));
    QCOMPARE(w->OpenSessionFile(noFolder), TfrmCRV415::OpenResult::Failed);
    // One message for each of the three failures, in the order of the calls, so the indexes below
    // tell which is which.
    QCOMPARE(w.capture.messages.size(), 3);
    QVERIFY2(
        w.capture.messages[0].startsWith("Cannot save the session file \"" + noFolder + "\": "),
        qPrintable(w.capture.messages[0]));
    QVERIFY2(w.capture.messages[1].startsWith("Cannot export the picture to \"" +
                                              dir.filePath("missing/folder/x.png") + "\": "),
             qPrintable(w.capture.messages[1]));
    QVERIFY2(w.capture.messages[2].contains("No such file"), qPrintable(w.capture.messages[2]));
    // A named pipe with no writer is refused at once rather than waited on.
    const QString pipe = dir.filePath("pipe.crv415");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QCOMPARE(w->OpenSessionFile(pipe), TfrmCRV415::OpenResult::Failed);
    QCOMPARE(w.capture.messages.size(), 4);
    QVERIFY2(w.capture.messages[3].startsWith("Cannot open the session file \"" + pipe +
                                              "\": it is a named pipe"),
             qPrintable(w.capture.messages[3]));
    // Neither the failed save nor the failed openings may leave their path behind as the session's
    // file.
    QVERIFY(w->Document().FileName().isEmpty());
}

void TestSessionWindow::exportedPictureIsTheDrawingArea() {
    QTemporaryDir dir;
    MainWindowFixture w(kReference);
    for (const QPoint p :
         {QPoint(300, 400), QPoint(400, 150), QPoint(600, 150), QPoint(700, 420)}) {
        w.click(p);
    }
    // Gives the session a name, from which the export dialog takes its suggestion: curve.crv415
    // becomes curve.png.
    QVERIFY(w->Document().Save(dir.filePath("curve.crv415")));
    // One answer for each of the three exports below, in order. The suffix decides the format, and
    // "picture" without one becomes a PNG.
    DialogAnswers dialogs(
        {dir.filePath("picture"), dir.filePath("drawing.svg"), dir.filePath("drawing.pdf")});
    // From the knot edit too, which claims Ctrl+E for itself.
    w->Algorithms().Items().at(5)->trigger();
    w.controls.knots.editKnot->setFocus();
    // Focus can arrive through the event loop, so it is waited for. Without it the shortcut would
    // not be tested from the edit.
    QTRY_VERIFY(w.controls.knots.editKnot->hasFocus());
    QTest::keySequence(w.controls.knots.editKnot, QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked[0],
             std::make_pair(FileDialogKind::ExportPicture, dir.filePath("curve.png")));
    const QImage picture(dir.filePath("picture.png"));
    QVERIFY(!picture.isNull());
    // Right of the controls and above the knot bar, without the program's notices.
    const QRect area = w->DrawingArea();
    // Starts 200 pixels in and is 600 wide. The knot bar is visible for the B-spline, so its
    // height comes off the bottom.
    QCOMPARE(area, QRect(200, 0, 600, w.surface()->height() - w.controls.knots.pnlKnots->height()));
    // Both sides are brought to one format first, since a loaded PNG may use another and images of
    // different formats can compare unequal.
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32),
             w->Picture().convertToFormat(QImage::Format_RGB32).copy(area));
    // Vector paths, in the module's own coordinates.
    w.controls.actFileExportPicture->trigger();
    QFile svgFile(dir.filePath("drawing.svg"));
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QHash<QString, QString> svg = crv415::test::SvgContents(svgFile.readAll());
    // The view box begins at 200, like the drawing area, so a point has the same coordinates in
    // the file as in the window.
    QCOMPARE(svg.value("viewBox"), QStringLiteral("200 0 600 %1").arg(area.height()));
    // The curve and the polygon as lines, each control point a circle.
    QVERIFY(svg.value("polyline").toInt() + svg.value("path").toInt() > 0);
    QVERIFY(svg.value("circle").toInt() >= 4);
    // An embedded bitmap would look right but would not be vector paths.
    QVERIFY(!svg.contains("image"));
    w.controls.actFileExportPicture->trigger();
    QFile pdf(dir.filePath("drawing.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray document = pdf.readAll();
    QVERIFY(document.startsWith("%PDF-"));
    // One pixel becomes one point on the page. Unlike the SVG, the page starts at 0, so the area
    // is moved to its corner.
    QVERIFY(document.contains(
        QStringLiteral("/MediaBox [0 0 600.000000 %1.000000]").arg(area.height()).toLatin1()));
    // The curve is in it.
    QVERIFY(crv415::test::Footprint(picture.convertToFormat(QImage::Format_RGB32),
                                    crv415::test::kRed, picture.rect())
                .width() > 100);
}

void TestSessionWindow::windowsOfTestsKeepNoRecovery() {
    // The shared test folder may already hold files from other runs, so the list is compared with
    // itself later and not expected to be empty.
    const QString folder = crv415::RecoveryStore::DefaultFolder();
    const QStringList before = RecoveryFiles(folder);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    w.click({300, 300});
    w.controls.parameters.sliderTCount->setValue(3);
    // Two full intervals, long enough for a delayed write to have happened if this window kept a
    // recovery file.
    QTest::qWait(crv415::RecoveryWriter::kPace * 2);
    QCOMPARE(RecoveryFiles(folder), before);
}

void TestSessionWindow::recoveryFollowsEveryChange() {
    const QString folder = recovery_->path();
    // Stands outside the block so that it outlives the window that could ask.
    QuestionAnswers questions(true);
    {
        MainWindowFixture w(FixtureModule(QStringLiteral("all")));
        w->StartRecovery(folder);
        // Nothing to offer, nothing written until something changes.
        QVERIFY(questions.asked.isEmpty());
        QVERIFY(RecoveryFiles(folder).isEmpty());

        // The order matters: T is 10 before the shell goes to 4, and clear comes before undo and
        // redo so that each has something to work on.
        const std::vector<std::function<void()>> changes = {
            [&] {
                w.click({300, 300});
            },
            [&] { w.controls.parameters.sliderTCount->setValue(10); },
            [&] { w.controls.parameters.sliderTShell->setValue(4); },
            [&] { w.controls.parameters.sliderKCount->setValue(9); },
            [&] { w.controls.parameters.sliderDegree->setValue(7); },
            [&] { w.controls.parameters.chkDisplayShells->setChecked(false); },
            [&] { w.controls.parameters.chkEPContinuity->setChecked(true); },
            [&] { w.controls.parameters.chkDisplyPolyline->setChecked(false); },
            [&] { w->Algorithms().Items().at(3)->trigger(); },
            [&] {
                w.controls.knots.editKnot->setText("1 2 3");
                w->Knots().btnSetKnotsClick();
            },
            [&] {
                w.click({300, 300}, Qt::ControlModifier);
            },
            [&] {
                w.click({500, 200});
            },
            [&] { w.controls.actFileClear->trigger(); },
            [&] { w.controls.actEditUndo->trigger(); },
            [&] { w.controls.actEditRedo->trigger(); },
        };
        // Each is in the file as soon as it is made, before the event loop runs again.
        for (size_t i = 0; i < changes.size(); ++i) {
            changes[i]();
            // RecoveredFile accepts a single file, so this also shows that each write replaces the
            // last one and does not add another.
            QCOMPARE(RecoveredFile(folder), w->CaptureSession());
        }

        // A drag is written at a steady pace while it goes on, and at once when it ends.
        w.click({300, 300});
        QCOMPARE(RecoveredFile(folder), w->CaptureSession());
        w.press({300, 300});
        for (int x = 301; x <= 340; ++x) {
            w.move({x, 300});
        }
        // The button is still down here, so the write must come from the timer and not from the
        // release. The generous limit of ten intervals allows for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(RecoveredFile(folder).points.at(0).X, 340,
                                  crv415::RecoveryWriter::kPace * 10);
        // A last move right before the release: 350 must be in the file without waiting, although
        // the interval for it has not passed.
        w.move({350, 300});
        w.release({350, 300});
        QCOMPARE(RecoveredFile(folder).points.at(0).X, 350);
        // So is a slider being dragged.
        w.controls.parameters.sliderTCount->setSliderDown(true);
        w.controls.parameters.sliderTCount->setValue(42);
        QTRY_COMPARE_WITH_TIMEOUT(RecoveredFile(folder).tValues, 42,
                                  crv415::RecoveryWriter::kPace * 10);
        w.controls.parameters.sliderTCount->setValue(43);
        w.controls.parameters.sliderTCount->setSliderDown(false);
        QCOMPARE(RecoveredFile(folder).tValues, 43);
    }
    // A normal end leaves nothing behind, its lock included.
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void TestSessionWindow::recoveryOffered_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("changed");
    QTest::newRow("Yes restores") << true << true;
    QTest::newRow("No discards") << false << true;
    // The answer in this row goes unused, since no question may be asked.
    QTest::newRow("a session as it started is not offered") << true << false;
}

void TestSessionWindow::recoveryOffered() {
    const QString folder = recovery_->path();
    QFETCH(bool, answer);
    QFETCH(bool, changed);
    SessionState orphan;
    {
        // The start-up state of this module, changed by a user who then lost it.
        MainWindowFixture w(FixtureModule(QStringLiteral("all")), false);
        if (changed) {
            EditEverything(w);
        }
        // Captured before the block closes this window, so that the next one starts alone.
        orphan = w->CaptureSession();
    }
    QVERIFY(QDir().mkpath(folder));
    // Written by hand, this file has no running instance behind it, which is how a session looks
    // after an abnormal end.
    QVERIFY(
        crv415::WriteSessionFile(QDir(folder).filePath("session-lost.crv415"), orphan).isEmpty());

    QuestionAnswers questions(answer);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // What the window shows without any restoring, and so what the answer No has to leave in
    // place.
    const SessionState start = w->CaptureSession();
    w->StartRecovery(folder);
    if (!changed) {
        QVERIFY(questions.asked.isEmpty());
        // A lost session that equals the start-up state is removed silently; left there, it would
        // be looked at again at each start.
        QVERIFY(RecoveryFiles(folder).isEmpty());
        return;
    }
    // The 5 comes from the five clicks in EditEverything.
    QCOMPARE(questions.asked, QStringList{"The last session ended unexpectedly. Restore its 5 "
                                          "control points and settings?"});
    if (answer) {
        QCOMPARE(w->CaptureSession(), orphan);
        // Since exactly one file is accepted, this also shows that session-lost.crv415 is gone
        // once the window keeps the restored session itself.
        QTRY_COMPARE_WITH_TIMEOUT(RecoveredFile(folder), orphan, 5000);
    } else {
        QCOMPARE(w->CaptureSession(), start);
        QVERIFY(RecoveryFiles(folder).isEmpty());
    }
    QVERIFY(w.capture.messages.isEmpty());
}

// A session file named at start while a lost session waits: the question offers both, and
// neither is lost whichever comes first.
void TestSessionWindow::restoreThenOpen_data() {
    QTest::addColumn<bool>("restore");
    QTest::newRow("restore, save it under its own name, then open") << true;
    QTest::newRow("open, the lost session waits for the next start") << false;
}

void TestSessionWindow::restoreThenOpen() {
    QFETCH(bool, restore);
    const QString folder = recovery_->path();
    QTemporaryDir dir;
    const QString own = dir.filePath("bs.crv415");
    const QString named = dir.filePath("demo.crv415");
    const SessionState demo = StateWithPoints({{400, 100}, {420, 120}});
    QVERIFY(crv415::WriteSessionFile(named, demo).isEmpty());
    SessionState orphan;
    {
        // Saved as bs.crv415, changed, and lost: the recovery file names the session's file.
        MainWindowFixture w(FixtureModule(QStringLiteral("all")), false);
        w->StartRecovery(folder);
        w.click({300, 300});
        QVERIFY(w->Document().Save(own));
        // A second point after the save makes the recovery file differ from bs.crv415, so there is
        // unsaved work to lose.
        w.click({500, 200});
        orphan = w->CaptureSession();
        QTRY_COMPARE_WITH_TIMEOUT(RecoveredFile(folder), orphan, 5000);
        // Copied while the window is alive, because a normal end deletes its recovery file. Put
        // back under another name after the block, the copy stands for a session that ended
        // abnormally.
        QVERIFY(QFile::copy(QDir(folder).filePath(RecoveryFiles(folder).value(0)),
                            dir.filePath("lost.crv415")));
    }
    QVERIFY(
        QFile::rename(dir.filePath("lost.crv415"), QDir(folder).filePath("session-lost.crv415")));

    QuestionAnswers questions(restore);
    QStringList saveQuestions;
    // Answers the question about unsaved changes with Save. The function refers to a local list,
    // so it is taken out again below.
    crv415::test::Answers().saveQuestion = [&saveQuestions](const QString &text) {
        saveQuestions << text;
        return crv415::SaveChoice::Save;
    };
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // The result tells the caller whether the lost session was restored; if so, the named file
    // still has to be opened.
    QCOMPARE(w->StartRecovery(folder, named), restore);
    QCOMPARE(questions.asked,
             QStringList{"The last session ended unexpectedly. Restore its 2 control points and "
                         "settings before demo.crv415 is opened? No opens demo.crv415 now and "
                         "offers the lost session again at the next start."});
    if (restore) {
        QCOMPARE(w->CaptureSession(), orphan);
        // The file name returns with the session, so saving goes to bs.crv415 and does not ask for
        // a new name.
        QCOMPARE(w->Document().FileName(), own);
    } else {
        // Still there for the next start, which can take it at once.
        crv415::RecoveryStore next(folder);
        QCOMPARE(next.AdoptOrphan([](const QString &) {}), std::optional<SessionState>(orphan));
        QCOMPARE(next.SessionFile(), own);
        // Gives the adopted session back, so that its file is still there for the check further
        // down.
        next.LeaveForLater();
    }
    // After a restore there are unsaved changes, so the save question comes first. Otherwise the
    // window is as it started and opens the file directly.
    QCOMPARE(w->Document().OpenAfterQuestion(named), TfrmCRV415::OpenResult::Opened);
    crv415::test::Answers().saveQuestion = {};
    QCOMPARE(w->CaptureSession().points, demo.points);
    QCOMPARE(w->Document().FileName(), named);
    if (restore) {
        QCOMPARE(saveQuestions, QStringList{"Save changes to bs.crv415 before closing?"});
        // The earlier save had one point; both are in the file now, so the restored work was
        // written before demo.crv415 replaced it.
        QCOMPARE(std::get<SessionState>(crv415::ReadSessionFile(own)).points, orphan.points);
    } else {
        QVERIFY(saveQuestions.isEmpty());
        QVERIFY(RecoveryFiles(folder).contains("session-lost.crv415"));
    }
    // The recovery file follows the session to its new name.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // RecoveredFile cannot serve here: after the answer No the folder holds the lost
            // session beside the current one. Any file that names demo.crv415 and has its points
            // will do.
            for (const QString &file : RecoveryFiles(folder)) {
                QString sessionFile;
                const auto read =
                    crv415::ReadSessionFile(QDir(folder).filePath(file), &sessionFile);
                // The name is compared first, so std::get is reached only for a file that names
                // demo.crv415.
                if (sessionFile == named && std::get<SessionState>(read).points == demo.points) {
                    return true;
                }
            }
            return false;
        }(),
        5000);
    QVERIFY(w.capture.messages.isEmpty());
}

void TestSessionWindow::damagedRecoveryIsKeptAndShown() {
    const QString folder = recovery_->path();
    QVERIFY(QDir().mkpath(folder));
    // The first 50 bytes stop inside the object, so the file cannot be read as a session.
    const QByteArray cut = crv415::SessionToJson(StateWithPoints({{300, 300}})).left(50);
    QFile damaged(QDir(folder).filePath("session-cut.crv415"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(cut);
    // Closing writes the buffered bytes, which StartRecovery has to find on disk.
    damaged.close();

    QuestionAnswers questions(true);
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    const SessionState start = w->CaptureSession();
    w->StartRecovery(folder);
    // The prepared answer is yes, so a question would have been answered. None may come, because
    // there is no readable session to offer.
    QVERIFY(questions.asked.isEmpty());
    QCOMPARE(w->CaptureSession(), start);
    // The damaged file has to leave the folder, or it would be reported again at the next start.
    QVERIFY(RecoveryFiles(folder).isEmpty());
    // The name under "kept" is not assumed; one file is expected and its path is then looked for
    // in the message.
    const QStringList kept = QDir(folder + "/kept").entryList({"*.crv415"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QDir(folder + "/kept").filePath(kept[0]);
    QFile keptFile(keptPath);
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    // Kept byte for byte, so whatever can still be read from it by hand is there.
    QCOMPARE(keptFile.readAll(), cut);
    QCOMPARE(w.capture.messages.size(), 1);
    QVERIFY2(w.capture.messages[0].contains("kept as \"" + keptPath + "\""),
             qPrintable(w.capture.messages[0]));
}

void TestSessionWindow::unwritableRecoveryFolderIsShown() {
    QTemporaryDir dir;
    // Under a plain file no folder can be made, whoever runs the test (root writes anywhere
    // else).
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    const QString folder = dir.filePath("plain/recovery");
    MainWindowFixture w(FixtureModule(QStringLiteral("all")));
    // Start-up messages do not count; the one expected below comes from StartRecovery.
    w.capture.messages.clear();
    w->StartRecovery(folder);
    QCOMPARE(w.capture.messages.size(), 1);
    QVERIFY2(w.capture.messages[0].contains("cannot be kept for recovery") &&
                 w.capture.messages[0].contains(folder),
             qPrintable(w.capture.messages[0]));
    // Said once: the changes that follow add no box; the window says it while it lasts.
    w.click({300, 300});
    // The click calls for a write that fails again. Two intervals give a delayed attempt time to
    // fail too, and neither may add a message.
    QTest::qWait(crv415::RecoveryWriter::kPace * 2);
    QCOMPARE(w.capture.messages.size(), 1);
    const QString notice = w->Notices().Text(crv415::DrawingNotices::Kind::Recovery);
    QVERIFY2(notice.startsWith("your work is not being kept for recovery: ") &&
                 notice.contains(folder),
             qPrintable(notice));
    // In the window, never in its picture.
    const QRect area = w->DrawingArea();
    const QImage picture = w->Picture().copy(area);
    // The surface is what the user sees and includes the notice; Picture is what an export is
    // compared with and must not.
    QVERIFY(w.grabSurface().copy(area) != picture);
    // An empty text removes the notice. The two images then match, which shows that the notice was
    // the whole difference.
    w->SetNotice(crv415::DrawingNotices::Kind::Recovery, QString());
    QCOMPARE(w.grabSurface().copy(area), picture);
}

// Creates an application with GUI support, which the windows and key presses of these tests need.
QTEST_MAIN(TestSessionWindow)
#include "tst_sessionwindow.moc"
