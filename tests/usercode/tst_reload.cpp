// Replacing the module while the program runs: what a reload keeps (the session), what it
// resets (what the old module set through the services), how it reports, and that the file a
// build rewrites is never the one mapped.
#include "debugoutput/tfrmdebugmain.h"
#include "faults.h"
#include "helper.h"
#include "testsupport.h"
#include "usercode/modulewatcher.h"
#include "usercode/usermodule.h"

#include "debugoutput/debugmessageview.h"
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using crv415::test::ControlsOf;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;
using crv415::test::ModuleRecord;

namespace {

// The three clicks span x 300 to 500 and y 150 to 300, which is the rectangle at (300, 150), 200
// wide and 150 high, that the tests below search for the curve's colour.
const QList<QPoint> kPoints{{300, 300}, {400, 150}, {500, 300}};

// Ends the program on failure, since QVERIFY cannot leave a function that returns a value, and an
// empty array would go on to be written out as if it were a module.
QByteArray Bytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

// Rewrites the file in place, as cp and most linkers do: the same file, new contents.
bool Overwrite(const QString &path, const QByteArray &bytes) {
    // The QFile closes when the function returns, so the bytes are handed over before the caller
    // goes on to load the file.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Writes beside it and renames over it, as editors and install do.
bool Replace(const QString &path, const QByteArray &bytes) {
    // The temporary name lies in the same folder, so the rename stays within one file system and
    // swaps the file in a single step.
    const QString next = path + QStringLiteral(".new");
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return false;
    }
    // Closing flushes the buffered bytes first; otherwise the file could appear under its final
    // name with its end still missing.
    file.close();
    // std::rename is used because QFile::rename refuses to replace an existing file.
    return std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) ==
           0;
}

// Everything a module can change through the services.
struct ModuleState {
    QString caption;
    QList<crv415::TColor> palette;
    QColor background;
    int32_t pointRadius;
    int32_t hitRadius;
    QString shellLow;
    QString shellHigh;
    bool displayPolyline;

    // The defaulted comparison covers each field, so one added to the struct is compared without
    // further work here, provided StateOf fills it.
    bool operator==(const ModuleState &) const = default;
};

ModuleState StateOf(const TfrmCRV415 &window) {
    // The initialisers follow the order in which the fields are declared. The palette starts empty
    // and is filled by the loop below with entries 0 to 8.
    ModuleState state{window.windowTitle(),
                      {},
                      window.Color(),
                      window.Points().pointRadius,
                      window.Points().hitRadius,
                      ControlsOf(window).parameters.lblDisplayedShells0_->text(),
                      ControlsOf(window).parameters.lblDisplayedShells1_->text(),
                      window.Parameters().GetDisplayPolyline()};
    for (int8_t i = 0; i < 9; ++i) {
        state.palette.append(window.Canvas().palette.GetPaletteEntry(i));
    }
    return state;
}

// A module that is a copy of a fixture, in a folder of the test's own.
struct ModuleCopy {
    explicit ModuleCopy(const QString &fixture) {
        // The members are already initialised when this body runs, so path is ready to be written
        // to.
        if (!folder.isValid() || !Overwrite(path, Bytes(FixtureModule(fixture)))) {
            qFatal("cannot copy %s", qPrintable(fixture));
        }
    }
    QTemporaryDir folder;
    // Built from folder, which must therefore stay declared above it. The name is the same for
    // each fixture, and the tests look for usercode.so in the reports. The folder is removed with
    // this object, so tests declare the copy before the window that loads it.
    const QString path = folder.filePath(QStringLiteral("usercode.so"));
};

} // namespace

class TestReload : public QObject {
    Q_OBJECT

private slots:
    void reloadKeepsTheSessionAndResetsTheModulesState();
    void missingRoutineFallsBackToTheFirstFound();
    void failedReloadKeepsTheModuleRunning();
    void newBuildIsLoadedOnItsOwn_data();
    void newBuildIsLoadedOnItsOwn();
    void reloadRearmsAStoppedRoutine();
    void ctrlRReloads();
    void moduleMapsAPrivateCopy();
    void moduleFindsItsLibraryThroughOrigin_data();
    void moduleFindsItsLibraryThroughOrigin();
};

void TestReload::reloadKeepsTheSessionAndResetsTheModulesState() {
    ModuleCopy module(QStringLiteral("reload_a"));
    // A window started directly on B supplies the expected values, so the test need not repeat
    // what B sets.
    MainWindowFixture fresh(FixtureModule(QStringLiteral("reload_b")), false);
    const ModuleState startOfB = StateOf(*fresh.window);

    MainWindowFixture w(module.path);
    TfrmDebugMain debugWindow;
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    w->Algorithms().Items()[4]->trigger();
    w.controls.parameters.sliderTCount->setValue(42);
    // Eight knots, 0 to 7; the resulting vector is saved below and compared after the reload.
    w.controls.knots.editKnot->setText(QStringLiteral("0 1 2 3 4 5 6 7"));
    w->Knots().btnSetKnotsClick();
    const std::vector<int32_t> knots = w->Knots().knots;
    QCOMPARE(w->windowTitle(), QStringLiteral("Module A"));
    // Without this check the comparison after the reload could pass merely because A and B leave
    // the same state.
    QVERIFY(StateOf(*w.window) != startOfB);
    // Drops the boxes shown so far, so that the emptiness check below speaks for the reload alone.
    w.capture.messages.clear();

    QVERIFY(Overwrite(module.path, Bytes(FixtureModule(QStringLiteral("reload_b")))));
    QVERIFY(w->ReloadUserCode());

    QCOMPARE(StateOf(*w.window), startOfB);
    QCOMPARE(w->Points().GetPointCount(), kPoints.size());
    QCOMPARE(w->Parameters().GetTCount(), 42);
    QCOMPARE(w->Knots().knots, knots);
    // Both modules have DrawSpline, so the choice made through entry 4 survives. When the chosen
    // routine is missing, the next test applies.
    QCOMPARE(w->Algorithms().CurrentAlgorithmName(), QStringLiteral("DrawSpline"));
    QVERIFY(w->Algorithms().Items()[4]->isChecked());
    QCOMPARE(w->Algorithms().Items()[4]->shortcut().toString(), QStringLiteral("Ctrl+2"));
    // B draws in entry 3 (red by default) where A drew in its green entry 2.
    QVERIFY(!crv415::test::Footprint(w.grabSurface(), crv415::test::kRed, QRect(300, 150, 200, 150))
                 .isEmpty());
    QVERIFY(w.capture.messages.isEmpty());
    const QString lines = debugWindow.mmoMessages->toPlainText();
    // The reload reports in the debug window and not in boxes. The two routines counted are DrawBB
    // and DrawSpline.
    for (const char *expected :
         {"Can't find DrawNLI in usercode.so", "Can't find DrawMidpoint in usercode.so",
          "Reloaded usercode.so (2 routines)"}) {
        QVERIFY2(lines.contains(QLatin1String(expected)), expected);
    }
}

void TestReload::missingRoutineFallsBackToTheFirstFound() {
    ModuleCopy module(QStringLiteral("reload_a"));
    MainWindowFixture w(module.path);
    QCOMPARE(w->Algorithms().CurrentAlgorithmName(), QStringLiteral("DrawNLI"));
    QVERIFY(Overwrite(module.path, Bytes(FixtureModule(QStringLiteral("reload_b")))));
    QVERIFY(w->ReloadUserCode());
    QCOMPARE(w->Algorithms().CurrentAlgorithmName(), QStringLiteral("DrawBB"));
    // B has no DrawNLI, which is entry 0, so the first routine found is entry 1, DrawBB.
    QCOMPARE(w->Host().ChosenRoutine(), std::optional<size_t>(1));
    // The missing routine's action is hidden but keeps its place, so indexes into Items() mean the
    // same routine before and after a reload.
    QVERIFY(!w->Algorithms().Items()[0]->isVisible());
}

void TestReload::failedReloadKeepsTheModuleRunning() {
    ModuleCopy module(QStringLiteral("reload_a"));
    MainWindowFixture w(module.path);
    TfrmDebugMain debugWindow;
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    // A lacks four routines, which start-up reported in boxes.
    w.capture.messages.clear();
    QVERIFY(Overwrite(module.path, "not a library"));
    QVERIFY(!w->ReloadUserCode());
    // The reason names the module's own path, not that of the private copy.
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(
        QStringLiteral("Unable to reload usercode.so: %1: not a shared library; the module "
                       "loaded before goes on running")
            .arg(module.path)));
    QCOMPARE(w->windowTitle(), QStringLiteral("Module A"));
    QVERIFY(w.capture.messages.isEmpty());
    // A's routine still draws, in its green.
    QVERIFY(!crv415::test::Footprint(w.grabSurface(), qRgb(0, 160, 0), QRect(300, 150, 200, 150))
                 .isEmpty());
}

void TestReload::newBuildIsLoadedOnItsOwn_data() {
    // A rewrite keeps the same file, while a rename puts a different file under the name, so a
    // watch tied to the old file would miss later builds.
    QTest::addColumn<bool>("rename");
    QTest::newRow("file rewritten in place") << false;
    QTest::newRow("file replaced by a rename") << true;
}

void TestReload::newBuildIsLoadedOnItsOwn() {
    QFETCH(bool, rename);
    ModuleCopy module(QStringLiteral("reload_a"));
    MainWindowFixture w(module.path);
    // Shortens the wait after a change so that both rounds fit well within their timeouts.
    w->Host().Watcher()->SetSettleTime(50);
    const QByteArray b = Bytes(FixtureModule(QStringLiteral("reload_b")));
    QVERIFY(rename ? Replace(module.path, b) : Overwrite(module.path, b));
    // Nothing here calls ReloadUserCode. The macro keeps the event loop running while it polls,
    // which lets the watcher notice the change and reload.
    QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QStringLiteral("Module B"), 10000);
    // And again: the watch follows the new file.
    const QByteArray a = Bytes(FixtureModule(QStringLiteral("reload_a")));
    QVERIFY(rename ? Replace(module.path, a) : Overwrite(module.path, a));
    QTRY_COMPARE_WITH_TIMEOUT(w->windowTitle(), QStringLiteral("Module A"), 10000);
}

void TestReload::reloadRearmsAStoppedRoutine() {
    ModuleCopy module(QStringLiteral("faults"));
    // The plan is reached through the fixture's own file although the window loads the copy; the
    // checks below rely on both using the same record.
    FaultPlan *plan =
        ModuleRecord<FaultPlan>(FixtureModule(QStringLiteral("faults")), FAULT_PLAN_EXPORT);
    *plan = FaultPlan{FAULT_DRAW, {FAULT_NULL_WRITE, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
    MainWindowFixture w(module.path);
    w.surface()->repaint();
    QTRY_VERIFY(!w->Host().Suspension().isEmpty());
    // The routine must draw normally from now on, or the repaint after the reload would fault and
    // suspend it again.
    plan->routines[0] = FAULT_DRAW;
    const int calls = plan->calls[0];
    // The file has not changed; asking for a reload is enough to lift the suspension.
    QVERIFY(w->ReloadUserCode());
    QVERIFY(w->Host().Suspension().isEmpty());
    w.surface()->repaint();
    // Exactly one more call shows that the routine runs again and that the single repaint ran it
    // once.
    QCOMPARE(plan->calls[0], calls + 1);
}

void TestReload::ctrlRReloads() {
    ModuleCopy module(QStringLiteral("reload_a"));
    MainWindowFixture w(module.path);
    // Qt delivers a shortcut only to the active window, so the key press would be lost before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QVERIFY(Overwrite(module.path, Bytes(FixtureModule(QStringLiteral("reload_b")))));
    QTest::keyClick(w.window.get(), Qt::Key_R, Qt::ControlModifier);
    // Compared without waiting, unlike in the watcher test: the reload is done by the time
    // keyClick returns.
    QCOMPARE(w->windowTitle(), QStringLiteral("Module B"));
}

// What is mapped is a copy: the file can be rewritten under the running module.
void TestReload::moduleMapsAPrivateCopy() {
    ModuleCopy module(QStringLiteral("reload_a"));
    QString reason;
    auto loaded = crv415::UserModule::Load(module.path, &reason);
    QVERIFY2(loaded, qPrintable(reason));
    QCOMPARE(loaded->SourcePath(), module.path);
    QVERIFY(loaded->CopyPath() != module.path);
    QCOMPARE(Bytes(loaded->CopyPath()), Bytes(module.path));
    // Truncating a mapped file takes its pages away from the mapping, so if the source itself were
    // mapped, the lookup below could fail or crash.
    QVERIFY(Overwrite(module.path, QByteArray(64, 'x')));
    QVERIFY(loaded->Resolve("DrawNLI"));
    // The path is taken before reset() destroys the module, which also has to delete the copy.
    const QString copy = loaded->CopyPath();
    loaded.reset();
    QVERIFY(!QFile::exists(copy));
}

// A module linked to a library of its own with a run path from $ORIGIN finds it from its
// private copy, and a build that rewrites the loaded file reloads as well.
void TestReload::moduleFindsItsLibraryThroughOrigin_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("files");
    // Paths are relative to the fixture's folder, and the module comes first because the test
    // loads files.front().
    QTest::newRow("$ORIGIN: the library beside the module")
        << QStringLiteral("origin") << QStringList{"usercode.so", "libhelper.so"};
    QTest::newRow("$ORIGIN/../lib: the module in bin/, the library in lib/")
        << QStringLiteral("origin_lib") << QStringList{"bin/usercode.so", "lib/libhelperlib.so"};
}

void TestReload::moduleFindsItsLibraryThroughOrigin() {
    QFETCH(QString, fixture);
    QFETCH(QStringList, files);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir source(QDir(QStringLiteral(CRV415_FIXTURE_DIR)).filePath(fixture));
    for (const QString &file : files) {
        // Creates bin/ and lib/ for the second row; for the first the folder already exists and
        // mkpath still succeeds.
        QVERIFY(QDir().mkpath(QFileInfo(folder.filePath(file)).path()));
        QVERIFY(Overwrite(folder.filePath(file), Bytes(source.filePath(file))));
    }
    const QString path = folder.filePath(files.front());
    MainWindowFixture w(path);
    // The boxes name only the routines the module leaves out.
    QVERIFY(w.capture.messages.filter(QStringLiteral("Can't find")) == w.capture.messages);
    QCOMPARE(w->windowTitle(), QStringLiteral("Origin"));
    QCOMPARE(w.grabSurface().pixel(400, HELPER_ROW), crv415::test::kRed);

    // Bytes(path) is evaluated before Overwrite truncates the file, so the same contents are
    // written back.
    QVERIFY(Overwrite(path, Bytes(path)));
    // Clears the title so that finding Origin again proves the reloaded module set it, rather than
    // the first load.
    w->setWindowTitle(QString());
    QVERIFY(w->ReloadUserCode());
    QCOMPARE(w->windowTitle(), QStringLiteral("Origin"));
    QCOMPARE(w.grabSurface().pixel(400, HELPER_ROW), crv415::test::kRed);
}

// Supplies main() with an application object. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReload)
#include "tst_reload.moc"
