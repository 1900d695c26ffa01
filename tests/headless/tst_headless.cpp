// The command line, `crv415 render` and `crv415 check`, run as a user runs them: the real
// program in a process of its own, with no display.
#include "app/commandline.h"
#include "session/sessionfile.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using crv415::CommandLine;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

const QString kReference = QStringLiteral(CRV415_REFERENCE_MODULE);

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// With no display at all: the program must not need one.
Run Program(const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CRV415_PROGRAM), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning("the program did not end by itself: %s", process.readAllStandardError().constData());
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

crv415::SessionState Scene(const QString &algorithm) {
    crv415::SessionState state;
    state.points = {{250, 400}, {350, 120}, {500, 450}, {650, 150}, {760, 380}};
    state.tValues = 40;
    state.shell = 20;
    state.degree = 2;
    state.algorithm = algorithm;
    return state;
}

QJsonObject RoutineIn(const QJsonDocument &report, const QString &name) {
    for (const QJsonValue &routine : report.object()[QStringLiteral("routines")].toArray()) {
        if (routine[QStringLiteral("name")].toString() == name) {
            return routine.toObject();
        }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(CommandLine::Mode)

class TestHeadless : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void helpVersionAndWrongOptions();
    void renderDrawsWhatTheWindowShows_data();
    void renderDrawsWhatTheWindowShows();
    void renderExitCodes_data();
    void renderExitCodes();
    void renderPrintsTheModulesLines();
    void checkReferenceModuleIsClean();
    void checkNamesFaultsAndHangs();
    void checkWithoutAModule();
};

void TestHeadless::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Mode>("mode");
    QTest::addColumn<QString>("session");
    QTest::addColumn<double>("timeout");

    using Mode = CommandLine::Mode;
    QTest::newRow("nothing: the window") << QStringList{} << Mode::Window << "" << 3.0;
    QTest::newRow("a session file") << QStringList{"a.crv415"} << Mode::Window << "a.crv415" << 3.0;
    QTest::newRow("the toolkit's own options are left to it")
        << QStringList{"-platform", "offscreen", "-style=fusion", "--module-timeout", "0.5"}
        << Mode::Window << "" << 0.5;
    QTest::newRow("no time limit") << QStringList{"--module-timeout", "0"} << Mode::Window << ""
                                   << 0.0;
    QTest::newRow("render") << QStringList{"render", "s.crv415", "-o", "x.png"} << Mode::Render
                            << "s.crv415" << 3.0;
    QTest::newRow("check") << QStringList{"check", "--json"} << Mode::Check << "" << 3.0;
    QTest::newRow("-h") << QStringList{"-h"} << Mode::Help << "" << 3.0;
    QTest::newRow("--version") << QStringList{"--version"} << Mode::Version << "" << 3.0;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Mode::Error << "" << 3.0;
    QTest::newRow("negative time limit") << QStringList{"--module-timeout", "-1"} << Mode::Error
                                         << "" << 3.0;
    QTest::newRow("time limit not a number") << QStringList{"--module-timeout", "soon"}
                                             << Mode::Error << "" << 3.0;
    QTest::newRow("time limit too long to keep") << QStringList{"--module-timeout", "1e10"}
                                                 << Mode::Error << "" << 3.0;
    QTest::newRow("two session files") << QStringList{"a", "b"} << Mode::Error << "" << 3.0;
    QTest::newRow("render without -o") << QStringList{"render", "s.crv415"} << Mode::Error << ""
                                       << 3.0;
    QTest::newRow("render without a session") << QStringList{"render", "-o", "x.png"}
                                              << Mode::Error << "" << 3.0;
    QTest::newRow("render with a bad size")
        << QStringList{"render", "s", "-o", "x.png", "--size", "800x0"} << Mode::Error << "" << 3.0;
    QTest::newRow("check with a file") << QStringList{"check", "s.crv415"} << Mode::Error << ""
                                       << 3.0;
    QTest::newRow("--json outside check") << QStringList{"--json"} << Mode::Error << "" << 3.0;
    QTest::newRow("-o outside render") << QStringList{"-o", "x.png"} << Mode::Error << "" << 3.0;
}

void TestHeadless::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Mode, mode);
    const CommandLine command = crv415::ParseCommandLine(QStringList{"crv415"} + arguments);
    QCOMPARE(command.mode, mode);
    QCOMPARE(command.error.isEmpty(), mode != CommandLine::Mode::Error);
    if (mode != CommandLine::Mode::Error) {
        QTEST(command.sessionPath, "session");
        QTEST(command.moduleTimeout, "timeout");
    }
}

void TestHeadless::helpVersionAndWrongOptions() {
    const Run help = Program({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: crv415"));
    const Run version = Program({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("crv415 "));
    const Run wrong = Program({QStringLiteral("--bogus")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.out.isEmpty());
    QVERIFY(wrong.err.contains("bogus"));
    QVERIFY(wrong.err.contains("Usage: crv415"));
}

void TestHeadless::renderDrawsWhatTheWindowShows_data() {
    QTest::addColumn<QString>("algorithm");
    for (const char *name : {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline",
                             "DrawBSpline"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestHeadless::renderDrawsWhatTheWindowShows() {
    QFETCH(QString, algorithm);
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("scene.crv415"));
    const QString picture = folder.filePath(QStringLiteral("scene.png"));
    QCOMPARE(crv415::WriteSessionFile(session, Scene(algorithm)), QString());

    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), picture,
                                QStringLiteral("--module"), kReference});
    QCOMPARE(render.exitCode, 0);

    MainWindowFixture w(kReference);
    QCOMPARE(w->OpenSessionFile(session), TfrmCRV415::OpenResult::Opened);
    const QImage shown = w.grabSurface();
    const QImage rendered = QImage(picture).convertToFormat(shown.format());
    QCOMPARE(rendered.size(), shown.size());
    QVERIFY(rendered == shown);
}

void TestHeadless::renderExitCodes_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("the session's algorithm is missing")
        << FixtureModule(QStringLiteral("spline_only")) << "DrawNLI" << 2 << "DrawNLI";
    QTest::newRow("the routine faults") << FixtureModule(QStringLiteral("faulty_nli")) << "DrawNLI"
                                        << 3 << "DrawNLI stopped: segmentation fault at address 0x0";
    QTest::newRow("the routine hangs")
        << FixtureModule(QStringLiteral("hanging_spline")) << "DrawSpline" << 3
        << "DrawSpline did not return within 0.2 s";
    QTest::newRow("no module") << crv415::test::MissingModule() << "DrawNLI" << 2
                               << "Unable to load: usercode.so";
    QTest::newRow("a static constructor faults")
        << FixtureModule(QStringLiteral("faulty_constructor")) << "DrawNLI" << 2
        << "segmentation fault at address 0x0 while loading";
}

void TestHeadless::renderExitCodes() {
    QFETCH(QString, module);
    QFETCH(QString, algorithm);
    QFETCH(QString, error);
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("scene.crv415"));
    const QString picture = folder.filePath(QStringLiteral("scene.png"));
    QCOMPARE(crv415::WriteSessionFile(session, Scene(algorithm)), QString());
    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), picture,
                                QStringLiteral("--module"), module, QStringLiteral("--module-timeout"),
                                QStringLiteral("0.2")});
    QTEST(render.exitCode, "exitCode");
    QVERIFY2(render.err.contains(error.toUtf8()), render.err.constData());
    QVERIFY(!QFile::exists(picture));
}

// The conformance fixture prints one line from UserInit.
void TestHeadless::renderPrintsTheModulesLines() {
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("scene.crv415"));
    const QString picture = folder.filePath(QStringLiteral("scene.png"));
    QCOMPARE(crv415::WriteSessionFile(session, Scene(QStringLiteral("DrawNLI"))), QString());
    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), picture,
                                QStringLiteral("--module"),
                                FixtureModule(QStringLiteral("conformance"))});
    QCOMPARE(render.exitCode, 0);
    const QList<QByteArray> lines = render.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith("1: conformance UserInit 23"), lines[0].constData());
}

void TestHeadless::checkReferenceModuleIsClean() {
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--json"),
                               QStringLiteral("--module"), kReference});
    QCOMPARE(check.exitCode, 0);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    QVERIFY(report[QStringLiteral("clean")].toBool());
    const QJsonArray routines = report[QStringLiteral("routines")].toArray();
    QCOMPARE(routines.size(), 6);
    for (const QJsonValue &routine : routines) {
        QVERIFY(routine[QStringLiteral("exported")].toBool());
        QCOMPARE(routine[QStringLiteral("faults")].toInt(), 0);
        QCOMPARE(routine[QStringLiteral("hangs")].toInt(), 0);
        QVERIFY(routine[QStringLiteral("scenesRun")].toInt() > 50);
        QVERIFY(routine[QStringLiteral("vertices")].toDouble() > 0);
    }
    // 65 collinear points along the window and far-off points: some vertices must lie outside.
    QVERIFY(RoutineIn(report, QStringLiteral("DrawPolynomial"))[QStringLiteral("verticesOutside")]
                .toDouble() > 0);

    const Run table = Program({QStringLiteral("check"), QStringLiteral("--module"), kReference});
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.out.contains("No routine faulted or hung."));
    // Standard error is for faults; the toolkit may still say where it keeps runtime files.
    for (const QByteArray &line : table.err.split('\n')) {
        QVERIFY2(line.isEmpty() || line.startsWith("QStandardPaths:"), table.err.constData());
    }
}

void TestHeadless::checkNamesFaultsAndHangs() {
    const Run faulty = Program({QStringLiteral("check"), QStringLiteral("--json"),
                                QStringLiteral("--module"), FixtureModule(QStringLiteral("faulty_nli"))});
    QCOMPARE(faulty.exitCode, 1);
    const QJsonDocument faults = QJsonDocument::fromJson(faulty.out);
    QVERIFY(!faults[QStringLiteral("clean")].toBool());
    const QJsonObject nli = RoutineIn(faults, QStringLiteral("DrawNLI"));
    QVERIFY(nli[QStringLiteral("firstFault")].toString().startsWith(
        QStringLiteral("DrawNLI stopped: segmentation fault at address 0x0, at NullWrite+")));
    QVERIFY(nli[QStringLiteral("firstFaultScene")].toString().startsWith(QStringLiteral("no points")));
    QCOMPARE(nli[QStringLiteral("faults")], nli[QStringLiteral("scenesRun")]);
    QCOMPARE(RoutineIn(faults, QStringLiteral("DrawBB"))[QStringLiteral("faults")].toInt(), 0);

    const Run hanging = Program({QStringLiteral("check"), QStringLiteral("--module"),
                                 FixtureModule(QStringLiteral("hanging_spline")),
                                 QStringLiteral("--module-timeout"), QStringLiteral("0.2")});
    QCOMPARE(hanging.exitCode, 1);
    QVERIFY2(hanging.out.contains("DrawSpline did not return within 0.2 s (first in scene: no points"),
             hanging.out.constData());
}

void TestHeadless::checkWithoutAModule() {
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--module"),
                               crv415::test::MissingModule()});
    QCOMPARE(check.exitCode, 2);
    QVERIFY(check.out.isEmpty());
    QVERIFY2(check.err.contains("not found"), check.err.constData());
}

QTEST_MAIN(TestHeadless)
#include "tst_headless.moc"
