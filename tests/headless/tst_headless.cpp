// The command line, `crv415 render` and `crv415 check`, run as a user runs them: the real
// program in a process of its own, with no display.
#include "app/commandline.h"
#include "app/windowsystem.h"
#include "editor/colorconversion.h"
#include "editor/drawingsurface.h"
#include "editor/modulepixels.h"
#include "headless/checkrecords.h"
#include "headless/checkscenes.h"
#include "headless/gradebook.h"
#include "headless/linecollapser.h"
#include "headless/offscreenwindow.h"
#include "headless/outputcap.h"
#include "headless/refusedopens.h"
#include "session/sessionfile.h"
#include "testsupport.h"
#include "usercode/modulewire.h"
#include "usercode/sessionservices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using crv415::CommandLine;
using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;

namespace {

// The path is compiled in through a macro that the build defines as a string literal. The tests
// use this module in two roles: as the module under test, for instance in
// checkReferenceModuleIsClean, and as what --reference compares with. The row that checks it
// against itself therefore expects a distance of exactly 0.0 px.
const QString kReference = QStringLiteral(CRV415_REFERENCE_MODULE);

// What one run of the program left behind. The exit code starts at -1, and Program returns a Run
// in this initial state when the process crashed or ran too long. None of the codes the tests
// expect is negative, so such a run fails the caller's comparison instead of passing for a result.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// How a run departs from the plain case. Some tests fill it by position, as in {QString(), true,
// "xcb", QString()}, so the order of the fields is part of its use: a new field belongs at the
// end, or those initialisers change their meaning.
struct Where {
    // Standard output goes into this file (a device, say) instead of a pipe.
    QString standardOutput;
    // Standard output is a pipe whose reader has ended.
    bool closedPipe = false;
    // QT_QPA_PLATFORM, or none when empty.
    QString platform = QStringLiteral("xcb");
    // XDG_CACHE_HOME, where the reference's drawings are kept; one of the tests' own when empty.
    QString cache;
};

// With no display at all: the program must not need one.
Run Program(const QStringList &arguments, const Where &where = {}) {
    QProcess process;
    // The environment is read afresh at each call, so a variable that a test sets with qputenv
    // beforehand reaches the program. checkWithoutASandbox relies on this to hide bwrap by
    // changing PATH.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed before it is perhaps set again, so that an empty platform leaves the variable out
    // altogether and the value under which the tests themselves run does not leak into the
    // program.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!where.platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), where.platform);
    }
    // The reference's drawings that grade keeps go here, not into the user's cache.
    static const QTemporaryDir cache;
    // The folder is static: one cache serves all runs of this test process and is deleted when the
    // process ends. A test that counts or replaces kept files, as checkKeepsTheReferencesDrawings
    // does, has to pass a folder of its own, or it would see the drawings of the tests before it.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                       where.cache.isEmpty() ? cache.path() : where.cache);
    process.setProcessEnvironment(environment);
    if (!where.standardOutput.isEmpty()) {
        // Append mode opens a device or file without truncating it. With the output redirected
        // there is nothing to read from the pipe, so Run::out stays empty and the test has to go
        // by the exit code and standard error.
        process.setStandardOutputFile(where.standardOutput, QIODevice::Append);
    }
    // After `bash -c script` the next argument becomes $0 and the rest become $@, so the program's
    // path and its arguments reach it unchanged, without another round of quoting. PIPESTATUS[0]
    // hands on the program's own exit code instead of that of `true`. Had SIGPIPE ended the
    // program, bash would give 128 + 13 = 141, so an expected 1 also shows that the program
    // noticed the failed write itself.
    if (where.closedPipe) {
        // The reader ends at once; the program writes long after.
        process.start(QStringLiteral("bash"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("\"$0\" \"$@\" | true; exit ${PIPESTATUS[0]}"),
                                  QStringLiteral(CRV415_PROGRAM)} +
                          arguments);
    } else {
        process.start(QStringLiteral(CRV415_PROGRAM), arguments);
    }
    // The limit is five minutes. A program that could not be started fails here too, since
    // waitForFinished then returns false. A crash is told apart by the exit status, because
    // exitCode() means nothing after one.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning("the program did not end by itself: %s",
                 process.readAllStandardError().constData());
        return {};
    }
    // QProcess goes on emptying both pipes while it waits, so a run that prints more than a pipe
    // holds, such as a picture on standard output, does not block before its end.
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// One fixed scene for the render and window tests, differing between them by the algorithm alone.
// Other tests depend on its points: renderSizeIsTheDrawingArea looks for a black pixel where the
// second point, (350, 120), lands, and counts at least five circles for the five points. Change
// the points and those expectations have to move with them.
crv415::SessionState Scene(const QString &algorithm) {
    crv415::SessionState state;
    state.points = {{250, 400}, {350, 120}, {500, 450}, {650, 150}, {760, 380}};
    state.tValues = 40;
    state.shell = 20;
    state.degree = 2;
    state.algorithm = algorithm;
    return state;
}

// WriteSessionFile answers with an error text, which is empty on success. On failure this returns
// a null path, which callers pass straight to the program. A second call for the same folder
// overwrites the first scene, since the file name is fixed.
QString WriteScene(const QTemporaryDir &folder, const QString &algorithm) {
    const QString session = folder.filePath(QStringLiteral("scene.crv415"));
    return crv415::WriteSessionFile(session, Scene(algorithm)).isEmpty() ? session : QString();
}

// Finds a routine's entry in a check report by its name. A name that is not there gives an empty
// object, whose fields then read as an empty string, 0 or false. Comparing with a verdict or
// another non-empty text therefore also proves that the entry exists.
QJsonObject RoutineIn(const QJsonDocument &report, const QString &name) {
    for (const QJsonValue &routine : report.object()[QStringLiteral("routines")].toArray()) {
        if (routine[QStringLiteral("name")].toString() == name) {
            return routine.toObject();
        }
    }
    return {};
}

} // namespace

// These declarations let both enumerations travel through QVariant, as the values in a table of
// test data do. The macro has to stand outside any namespace and ahead of the first use in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(CommandLine::Mode)
Q_DECLARE_METATYPE(crv415::Startup)

class TestHeadless : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these slots and runs them in this order. A slot ending in
    // _data is not a test of its own but fills the table for the slot of the same name without
    // that ending. Column names and types are matched at run time, so a misspelt QFETCH fails when
    // the test runs, not when it is compiled.
    void scan_data();
    void scan();
    void parse_data();
    void parse();
    void sceneSet();
    void helpVersionAndWrongOptions();
    void windowSystem_data();
    void windowSystem();
    void withoutADisplay_data();
    void withoutADisplay();
    void lineCollapser_data();
    void lineCollapser();
    void outputCap();
    void workerRecordsComeBackWhole();
    void checkServesWhatTheWindowServes_data();
    void checkServesWhatTheWindowServes();
    void renderDrawsWhatTheWindowShows_data();
    void renderDrawsWhatTheWindowShows();
    void renderLeavesTheComparisonOut();
    void renderExitCodes_data();
    void renderExitCodes();
    void renderPrintsTheModulesLines();
    void renderOutputs_data();
    void renderOutputs();
    void renderSizeIsTheDrawingArea_data();
    void renderSizeIsTheDrawingArea();
    void renderIntoAFifo();
    void renderIntoADevice();
    void checkReferenceModuleIsClean();
    void checkNamesFaultsAndHangs();
    void checkWithoutAModule();
    void checkVerdicts_data();
    void checkVerdicts();
    void checkPrintsUserInitsLines();
    void checkScoresEveryScene();
    void checkKeepsToItsBudget_data();
    void checkKeepsToItsBudget();
    void checkCapsAFlood();
    void checkKeepsTheModuleInABox();
    void checkFindsTheLibrariesOfAModuleInABox();
    void checkKeepsTheReferencesDrawings();
    void checkEndsEveryProcessOfTheModule();
    void checkWithoutASandbox();
    void gradebookTakesAnyName();
    void studentPageListsWhatWasRefused();
    void refusedOpensAreJudgedOutsideTheBox();
    void gradeWritesTheClass();
    void gradeFoldersMerge();
    void checkCollapsesRepeatedLines();
    void checkHintsAtMisspeltExports();
    void reportsThatCannotBeWritten();
};

// Each row is a command line and what the parser must make of it. For rows in Mode::Error the
// session and timeout columns are fillers: parse() looks at them only when the mode is not Error.
// A timeout of 3.0 in other rows means that the option was not given, since parse() puts 3 in
// place of a missing value.
void TestHeadless::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Mode>("mode");
    QTest::addColumn<QString>("session");
    QTest::addColumn<double>("timeout");

    using Mode = CommandLine::Mode;
    QTest::newRow("nothing: the window") << QStringList{} << Mode::Window << "" << 3.0;
    QTest::newRow("a session file") << QStringList{"a.crv415"} << Mode::Window << "a.crv415" << 3.0;
    QTest::newRow("a time limit") << QStringList{"--module-timeout", "0.5"} << Mode::Window << ""
                                  << 0.5;
    // Zero is a value of its own, not a missing one: it has to arrive as 0.0, whereas a command
    // line without the option leaves moduleTimeout empty.
    QTest::newRow("no time limit")
        << QStringList{"--module-timeout", "0"} << Mode::Window << "" << 0.0;
    QTest::newRow("render") << QStringList{"render", "s.crv415", "-o", "x.png"} << Mode::Render
                            << "s.crv415" << 3.0;
    QTest::newRow("check") << QStringList{"check", "--json"} << Mode::Check << "" << 3.0;
    QTest::newRow("-h") << QStringList{"-h"} << Mode::Help << "" << 3.0;
    QTest::newRow("--version") << QStringList{"--version"} << Mode::Version << "" << 3.0;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Mode::Error << "" << 3.0;
    QTest::newRow("negative time limit")
        << QStringList{"--module-timeout", "-1"} << Mode::Error << "" << 3.0;
    QTest::newRow("time limit not a number")
        << QStringList{"--module-timeout", "soon"} << Mode::Error << "" << 3.0;
    // 1e10 is a well-formed number, so it is the range that refuses it. The message expected in
    // withoutADisplay_data gives that range as 0 to 1000000 seconds.
    QTest::newRow("time limit too long to keep")
        << QStringList{"--module-timeout", "1e10"} << Mode::Error << "" << 3.0;
    QTest::newRow("two session files") << QStringList{"a", "b"} << Mode::Error << "" << 3.0;
    QTest::newRow("render without -o")
        << QStringList{"render", "s.crv415"} << Mode::Error << "" << 3.0;
    QTest::newRow("render without a session")
        << QStringList{"render", "-o", "x.png"} << Mode::Error << "" << 3.0;
    QTest::newRow("render with a bad size")
        << QStringList{"render", "s", "-o", "x.png", "--size", "800x0"} << Mode::Error << "" << 3.0;
    QTest::newRow("check with a file")
        << QStringList{"check", "s.crv415"} << Mode::Error << "" << 3.0;
    QTest::newRow("--json outside check") << QStringList{"--json"} << Mode::Error << "" << 3.0;
    QTest::newRow("-o outside render") << QStringList{"-o", "x.png"} << Mode::Error << "" << 3.0;
    QTest::newRow("check against a reference")
        << QStringList{"check", "--reference", "ref.so", "--tolerance", "2.5"} << Mode::Check << ""
        << 3.0;
    QTest::newRow("--tolerance without --reference")
        << QStringList{"check", "--tolerance", "2"} << Mode::Error << "" << 3.0;
    QTest::newRow("negative tolerance")
        << QStringList{"check", "--reference", "r", "--tolerance", "-1"} << Mode::Error << ""
        << 3.0;
    // --reference is accepted by the window as well as by check, while --tolerance is not. The row
    // further down that adds --tolerance 2 to a window's command line has to end in an error.
    QTest::newRow("the window comparing with a reference")
        << QStringList{"--reference", "r", "a.crv415"} << Mode::Window << "a.crv415" << 3.0;
    QTest::newRow("the window in the sandbox, as a student's page has it")
        << QStringList{"--sandbox", "--reference", "r", "--module", "m.so", "a.crv415"}
        << Mode::Window << "a.crv415" << 3.0;
    QTest::newRow("--require-sandbox in the window means --sandbox")
        << QStringList{"--require-sandbox"} << Mode::Window << "" << 3.0;
    QTest::newRow("--reference with render")
        << QStringList{"render", "s", "-o", "x.png", "--reference", "r"} << Mode::Error << ""
        << 3.0;
    QTest::newRow("--tolerance in the window")
        << QStringList{"--reference", "r", "--tolerance", "2"} << Mode::Error << "" << 3.0;
    QTest::newRow("a worker's job")
        << QStringList{"--internal-worker", "job"} << Mode::Worker << "" << 3.0;
    // From this row parse() expects 50 steps and 2 * 1024 * 1024 = 2097152 bytes, because the
    // memory is given in units of 1024 * 1024 bytes on the command line but kept in bytes.
    QTest::newRow("undo limits") << QStringList{"--undo-steps", "50", "--undo-memory", "2"}
                                 << Mode::Window << "" << 3.0;
    QTest::newRow("no steps to undo")
        << QStringList{"--undo-steps", "0"} << Mode::Error << "" << 3.0;
    QTest::newRow("undo memory not whole")
        << QStringList{"--undo-memory", "1.5"} << Mode::Error << "" << 3.0;
    QTest::newRow("undo memory beyond its range")
        << QStringList{"--undo-memory", "65537"} << Mode::Error << "" << 3.0;
    QTest::newRow("--undo-steps with check")
        << QStringList{"check", "--undo-steps", "5"} << Mode::Error << "" << 3.0;
    // --tolerance comes twice here: the form with a name sets the limit of one routine, and the
    // plain form sets the one for the rest, in whatever order they come. parse() recognises this
    // row by its argument DrawSpline=6 and then checks the two maps as well, so that text has to
    // stay in the row.
    QTest::newRow("tolerance and weight by routine")
        << QStringList{"check",    "--reference", "r", "--tolerance", "DrawSpline=6", "--weight",
                       "DrawBB=2", "--tolerance", "2", "--scenes",    "ordinary"}
        << Mode::Check << "" << 3.0;
    // DrawSplines has one letter more than the routine's name. A weight for a routine that does
    // not exist is an error, so that a slip in typing cannot leave the grades silently unweighted.
    QTest::newRow("a weight for no routine")
        << QStringList{"check", "--reference", "r", "--weight", "DrawSplines=2"} << Mode::Error
        << "" << 3.0;
    QTest::newRow("a weight without a name")
        << QStringList{"check", "--reference", "r", "--weight", "2"} << Mode::Error << "" << 3.0;
    QTest::newRow("a negative tolerance by routine")
        << QStringList{"check", "--reference", "r", "--tolerance", "DrawBB=-1"} << Mode::Error << ""
        << 3.0;
    QTest::newRow("--weight without --reference")
        << QStringList{"check", "--weight", "DrawBB=2"} << Mode::Error << "" << 3.0;
    QTest::newRow("grade") << QStringList{"grade", "--reference", "r", "-o", "out",
                                          "-j",    "4",           "a", "b"}
                           << Mode::Grade << "" << 3.0;
    QTest::newRow("grade without a reference")
        << QStringList{"grade", "-o", "out", "a"} << Mode::Error << "" << 3.0;
    QTest::newRow("grade without -o")
        << QStringList{"grade", "--reference", "r", "a"} << Mode::Error << "" << 3.0;
    QTest::newRow("grade without submissions")
        << QStringList{"grade", "--reference", "r", "-o", "out"} << Mode::Error << "" << 3.0;
    QTest::newRow("grade with -j 0")
        << QStringList{"grade", "--reference", "r", "-o", "out", "-j", "0", "a"} << Mode::Error
        << "" << 3.0;
    // With --merge the command does without --reference, which grading otherwise demands, as the
    // row without a reference above shows. Here the arguments a and b are folders of earlier
    // results, not submissions.
    QTest::newRow("merge") << QStringList{"grade", "--merge", "-o", "out", "a", "b"} << Mode::Grade
                           << "" << 3.0;
    QTest::newRow("grade with --module")
        << QStringList{"grade", "--reference", "r", "-o", "out", "--module", "m.so", "a"}
        << Mode::Error << "" << 3.0;
    QTest::newRow("-j outside grade")
        << QStringList{"check", "-j", "2"} << Mode::Error << "" << 3.0;
    QTest::newRow("an unknown scene set")
        << QStringList{"check", "--scenes", "hard"} << Mode::Error << "" << 3.0;
}

// Rows for ScanCommandLine, which sorts a command line into a way of starting, while
// ParseCommandLine reads it in full. The hard cases are words that look like a command but are not
// one, and options that belong to the toolkit.
void TestHeadless::scan_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<crv415::Startup>("startup");
    using Startup = crv415::Startup;
    QTest::newRow("nothing: the window") << QStringList{} << Startup::Window;
    QTest::newRow("a session file") << QStringList{"a.crv415"} << Startup::Window;
    // The first argument is an option the program does not know, because it is the toolkit's. The
    // scan has to step over it and still find --version behind it.
    QTest::newRow("--version after a toolkit option")
        << QStringList{"-qmljsdebugger=port:5555", "--version"} << Startup::Version;
    QTest::newRow("-h among others") << QStringList{"--module", "m.so", "-h"} << Startup::Help;
    QTest::newRow("render") << QStringList{"render", "s.crv415", "-o", "x.png"}
                            << Startup::Headless;
    QTest::newRow("check after an option's value")
        << QStringList{"--module", "m.so", "check"} << Startup::Headless;
    // Together with the row above this shows that the scan knows which options take a value: in
    // `--module m.so check` the last word is the command, but in `--module check` the same word is
    // the module's path and the window starts.
    QTest::newRow("a module file named check")
        << QStringList{"--module", "check"} << Startup::Window;
    // After `--` each word is an ordinary argument, so `render` names a session file here and does
    // not start the command.
    QTest::newRow("a session file named render, after the last option")
        << QStringList{"--", "render"} << Startup::Window;
    QTest::newRow("a worker") << QStringList{"--internal-worker", "job"} << Startup::Worker;
    QTest::newRow("grade") << QStringList{"grade", "--reference", "r", "-o", "out", "a"}
                           << Startup::Headless;
}

// The program's name goes in front, as in a real argument list, where the first entry is not an
// argument of the user's. parse() and windowSystem() do the same.
void TestHeadless::scan() {
    QFETCH(QStringList, arguments);
    QTEST(crv415::ScanCommandLine(QStringList{"crv415"} + arguments), "startup");
}

void TestHeadless::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Mode, mode);
    const CommandLine command = crv415::ParseCommandLine(QStringList{"crv415"} + arguments);
    QCOMPARE(command.mode, mode);
    // This binds in both directions: an error has to carry a text for the user, and a command line
    // that was accepted must not leave one behind.
    QCOMPARE(command.error.isEmpty(), mode != CommandLine::Mode::Error);
    if (mode != CommandLine::Mode::Error) {
        QTEST(command.sessionPath, "session");
        QTEST(command.moduleTimeout.value_or(3), "timeout");
        // Made absolute, as --module's path is.
        QCOMPARE(command.referencePath.has_value(), arguments.contains("--reference"));
        QVERIFY(QFileInfo(command.referencePath.value_or("/")).isAbsolute());
        // Reads the expected number from the row itself: the argument after the option, or the
        // default when the option is missing. This spares the table two more columns. It needs a
        // value to follow the option, which holds in the accepted rows that use it.
        const auto given = [&arguments](const char *option, int otherwise) {
            const qsizetype at = arguments.indexOf(QLatin1String(option));
            return at < 0 ? otherwise : arguments.at(at + 1).toInt();
        };
        QCOMPARE(command.undoLimits.steps, given("--undo-steps", 10000));
        // The factor is 64 bits wide because the product can outgrow an int: 2048 units of 1024 *
        // 1024 bytes already make 2147483648. Without the option the default is 16 units, 16777216
        // bytes.
        QCOMPARE(command.undoLimits.bytes, given("--undo-memory", 16) * int64_t{1024 * 1024});
        QCOMPARE(command.sandbox,
                 arguments.contains("--sandbox") || arguments.contains("--require-sandbox"));
    }
    if (arguments.contains("DrawSpline=6")) {
        QCOMPARE(command.tolerance, 2.0);
        QCOMPARE(command.tolerances, (std::map<QString, double>{{"DrawSpline", 6.0}}));
        QCOMPARE(command.weights, (std::map<QString, double>{{"DrawBB", 2.0}}));
        QCOMPARE(command.scenes, crv415::SceneSelection::Ordinary);
    }
}

// Ids that stay put, ordinary scenes in the shapes and ranges students use, and at least as
// many of them as edge cases.
void TestHeadless::sceneSet() {
    const std::vector<crv415::CheckScene> all = crv415::CheckScenes();
    // Both sets drop duplicates, so at the end their sizes equal the number of scenes exactly when
    // no id and no name occurs twice.
    QSet<QString> ids;
    QSet<QString> names;
    qsizetype ordinary = 0;
    for (const crv415::CheckScene &scene : all) {
        ids.insert(scene.id);
        names.insert(scene.name);
        QVERIFY(scene.id.startsWith(scene.ordinary ? QStringLiteral("ordinary-")
                                                   : QStringLiteral("edge-")));
        if (scene.ordinary) {
            ++ordinary;
            // The bounds that make a scene an ordinary one: 3 to 12 points, 20 to 100 t values and
            // degree 2 to 4. Edge cases are left out of this check, since going beyond such bounds
            // may be the very point of them.
            QVERIFY2(scene.state.points.size() >= 3 && scene.state.points.size() <= 12,
                     qPrintable(scene.name));
            QVERIFY(scene.state.tValues >= 20 && scene.state.tValues <= 100);
            QVERIFY(scene.state.degree >= 2 && scene.state.degree <= 4);
        }
    }
    QCOMPARE(ids.size(), qsizetype(all.size()));
    QCOMPARE(names.size(), qsizetype(all.size()));
    QVERIFY(ordinary >= qsizetype(all.size()) - ordinary);
    // The first and last ids pin down both the order, ordinary scenes before edge cases, and the
    // numbering. Reports and kept results name scenes by these ids, so a scene put in the middle
    // would give the later numbers to other scenes. Adding an edge case at the end means changing
    // the last id here.
    QCOMPARE(all.front().id, QStringLiteral("ordinary-01"));
    QCOMPARE(all.back().id, QStringLiteral("edge-55"));
    const std::vector<crv415::CheckScene> edge = crv415::CheckScenes(crv415::SceneSelection::Edge);
    QCOMPARE(qsizetype(edge.size()), qsizetype(all.size()) - ordinary);
    QCOMPARE(edge.front().id, QStringLiteral("edge-01"));
    // Since the ordinary scenes come first in the full list, the entry at index `ordinary` is its
    // first edge case. It has to be the same scene as the first one of the edge selection, so that
    // an id means one scene whichever set was chosen.
    QCOMPARE(edge.front().state, all[static_cast<size_t>(ordinary)].state);
}

void TestHeadless::helpVersionAndWrongOptions() {
    const Run help = Program({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: crv415"));
    const Run version = Program({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith("crv415 "));
    QVERIFY(version.out.contains("\nCopyright (c) 2026 The CRV415 developers\n"));
    QVERIFY(version.out.contains("MIT License"));
    // The toolkit's options are the toolkit's, whichever they are.
    const Run debugger =
        Program({QStringLiteral("-qmljsdebugger=port:5555"), QStringLiteral("--version")});
    QCOMPARE(debugger.exitCode, 0);
    // Every option is described, and every command's exit codes are given.
    for (const char *text : {"--module PATH", "--module-timeout SECONDS", "-o, --output OUT",
                             "--size WxH", "--json", "--reference REF", "--tolerance [NAME=]PX",
                             "--weight NAME=W", "--scenes all|ordinary|edge", "--budget SECONDS",
                             "Exit codes:", "3 the report cannot be"}) {
        QVERIFY2(help.out.contains(text), text);
    }
    // The worker option is accepted on the command line, as parse_data shows, but it is the
    // program's way of starting itself and is kept out of what users are told.
    QVERIFY(!help.out.contains("internal-worker"));
    QVERIFY(help.out.endsWith("Report bugs through the project's issue tracker.\n"));

    // The window's toolkit takes -platform before the program reads the rest.
    const Run wrong = Program(
        {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")});
    QCOMPARE(wrong.exitCode, 2);
    QVERIFY(wrong.out.isEmpty());
    // Cuts the program's own line out of standard error, where the toolkit may have written lines
    // before it. The piece runs from the "crv415: " prefix up to the line feed and leaves that
    // out, which is why the text below can be compared with endsWith.
    const qsizetype start = wrong.err.indexOf("crv415: ");
    const QByteArray complaint = wrong.err.mid(start, wrong.err.indexOf('\n', start) - start);
    // The complaint may name --bogus but not -platform: had the toolkit's option still been in the
    // arguments when the program read them, it would have been the first unknown one.
    QVERIFY2(complaint.contains("bogus") && !complaint.contains("platform"), complaint.constData());
    QVERIFY(complaint.endsWith(". Try 'crv415 --help'"));
    QVERIFY(!wrong.err.contains("Usage: crv415"));
    const Run wrongCheck = Program({QStringLiteral("check"), QStringLiteral("--bogus")});
    QCOMPARE(wrongCheck.exitCode, 2);
    QVERIFY(wrongCheck.err.contains("bogus"));
}

// Each row gives arguments and a whole environment, and says whether a window could open with
// them. The environment column holds entries written as NAME=value, and what is not listed counts
// as not set.
void TestHeadless::windowSystem_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("reachable");
    QTest::newRow("nothing at all") << QStringList{} << QStringList{} << false;
    QTest::newRow("an X display") << QStringList{} << QStringList{"DISPLAY=:1"} << true;
    QTest::newRow("a Wayland display")
        << QStringList{} << QStringList{"WAYLAND_DISPLAY=w-0"} << true;
    QTest::newRow("xcb without DISPLAY")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
    // The toolkit's -display argument does the work of DISPLAY, so xcb is reachable without the
    // variable, unlike in the row before.
    QTest::newRow("xcb with -display")
        << QStringList{"-display", ":1"} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
    QTest::newRow("offscreen in the environment")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    QTest::newRow("-platform offscreen")
        << QStringList{"-platform", "offscreen"} << QStringList{} << true;
    // An argument outranks the environment: offscreen would need no display, but -platform xcb
    // overrides it, and xcb has none here.
    QTest::newRow("-platform xcb over offscreen")
        << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    // A platform list separated by semicolons is good enough when one of its entries can be
    // reached. Wayland has no display in this row, but xcb finds DISPLAY.
    QTest::newRow("a list, its second reachable")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"} << true;
    // wayland-egl counts as a kind of Wayland and needs WAYLAND_DISPLAY. The X display that is set
    // does not help, since the list holds no xcb to fall back on.
    QTest::newRow("wayland without its display")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland-egl", "DISPLAY=:0"} << false;
}

void TestHeadless::windowSystem() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    // The object starts out empty, so nothing of the environment the tests run in can turn a row's
    // answer. Splitting at the first equals sign alone keeps any later ones as part of the value.
    QProcessEnvironment variables;
    for (const QString &variable : environment) {
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    }
    QTEST(crv415::WindowSystemReachable(QStringList{"crv415"} + arguments, variables), "reachable");
}

// Nothing is asked of the toolkit before the program knows that a window can open.
void TestHeadless::withoutADisplay_data() {
    // Each row gives the one line that the program has to write to standard error, in full. An
    // empty platform means that QT_QPA_PLATFORM is not set, which Program arranges. DISPLAY and
    // WAYLAND_DISPLAY are removed there for all rows.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QByteArray>("line");
    const QByteArray noDisplay = "crv415: cannot open a window: no display (is DISPLAY set?); "
                                 "`crv415 render` and `crv415 check` need none\n";
    QTest::newRow("the window") << QStringList{} << QString() << noDisplay;
    QTest::newRow("the window on xcb") << QStringList{} << "xcb" << noDisplay;
    QTest::newRow("a session file") << QStringList{"demo.crv415"} << QString() << noDisplay;
    QTest::newRow("a toolkit option") << QStringList{"-style", "fusion"} << QString() << noDisplay;
    QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb"} << QString() << noDisplay;
    // A wrong option is reported as such even though no display could be opened either: the
    // arguments are judged before the display, so that the user hears of the mistake that has to
    // be put right first.
    QTest::newRow("an unknown option")
        << QStringList{"--bogus"} << QString()
        << QByteArray("crv415: Unknown option 'bogus'. Try 'crv415 --help'\n");
    // A lone word could also be a session file. "chek" is taken for a mistyped command, while
    // "demo.crv415" above is taken for a file and gets as far as the missing display.
    QTest::newRow("a mistyped command")
        << QStringList{"chek"} << "xcb"
        << QByteArray("crv415: unknown command 'chek'. Try 'crv415 --help'\n");
    // The same mistake on a platform where a window could open. It has to be refused here too, not
    // just when the display is missing.
    QTest::newRow("a mistyped command, offscreen")
        << QStringList{"chek"} << "offscreen"
        << QByteArray("crv415: unknown command 'chek'. Try 'crv415 --help'\n");
    QTest::newRow("a wrong value")
        << QStringList{"--module-timeout", "soon", "-platform", "offscreen"} << QString()
        << QByteArray("crv415: --module-timeout needs a number of seconds from 0 to 1000000: "
                      "soon. Try 'crv415 --help'\n");
}

void TestHeadless::withoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    Where where;
    where.platform = platform;
    const Run run = Program(arguments, where);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // The toolkit may warn of its own set-up on a platform the user chose; the program says one
    // line.
    QByteArray own;
    // Splitting leaves an empty piece behind the last line feed, and that is dropped along with
    // the toolkit's notices. The other lines get their line feed back. The whole remainder is then
    // compared with the expected line, so one further line from the program would fail the test.
    for (const QByteArray &line : run.err.split('\n')) {
        own += line.startsWith("QStandardPaths: ") || line.isEmpty() ? QByteArray() : line + '\n';
    }
    QTEST(own, "line");
}

// The pieces are what reaches the collapser in one call each. Output from a process arrives cut at
// arbitrary places, so several rows break a line between two pieces.
void TestHeadless::lineCollapser_data() {
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("passed");
    QTest::newRow("different lines pass") << QByteArrayList{"a\nb\na\n"} << QByteArray("a\nb\na\n");
    // The first "a" passes at once and the two after it are held back as a count. The count comes
    // out when a different line, "b", shows that the run of repeats is over.
    QTest::newRow("a repeat is counted")
        << QByteArrayList{"a\na\na\nb\n"} << QByteArray("a\n... 2 more times\nb\n");
    QTest::newRow("one repeat") << QByteArrayList{"a\na\n"} << QByteArray("a\n... 1 more time\n");
    QTest::newRow("a line cut between pieces")
        << QByteArrayList{"ab", "c\nab", "c\n"} << QByteArray("abc\n... 1 more time\n");
    // The second piece has no line feed, so Finish has to complete it. It then proves to be a
    // repeat of the line before.
    QTest::newRow("a last line without its line feed")
        << QByteArrayList{"a\n", "a"} << QByteArray("a\n... 1 more time\n");
    QTest::newRow("Debug Output lines repeat whatever their stamp and number")
        << QByteArrayList{"[21:45:24.568] 1: x\n[21:45:24.569] 2: x\n[21:45:25.001] 3: y\n"}
        << QByteArray("[21:45:24.568] 1: x\n... 1 more time\n[21:45:25.001] 3: y\n");
    // A number in front counts as part of the text unless a stamp in brackets comes before it, so
    // lines that a module numbers by itself are kept apart.
    QTest::newRow("printed lines with other numbers are different lines")
        << QByteArrayList{"1: x\n2: x\n"} << QByteArray("1: x\n2: x\n");
    // The first two pieces bring kLongestLine letters and "abc", and the third brings "def" and
    // the line feed. The 3 + 3 = 6 bytes beyond the limit are counted over both pieces and named
    // in the note. The line feed ends the long line, so "next" starts afresh.
    const QByteArray longest(crv415::LineCollapser::kLongestLine, 'z');
    QTest::newRow("a line too long is shortened, over pieces, and the next line kept")
        << QByteArrayList{longest.left(10), longest.mid(10) + "abc", "def\nnext\n"}
        << longest + " [... the line goes on for 6 more bytes]\nnext\n";
}

// Whole lines up to the cap, then one line that says how much was dropped; a line that does
// not fit is not cut, and the lines after it are dropped too.
void TestHeadless::outputCap() {
    QByteArray passed;
    crv415::OutputCap cap(10, [&](const QByteArray &line) { passed += line; });
    QVERIFY(cap.Line("abcd\n"));
    // A note passes although its 16 bytes are more than the 5 left under the cap. It stands for
    // lines that were held back, and without it the log would not tell that the line before was
    // repeated.
    cap.Note("... 1 more time\n");
    QVERIFY(!cap.Line("efghijk\n"));
    // These 2 bytes would still fit after the first 5, but a line has been dropped already. Once
    // closed, the cap stays closed, so the log is an unbroken beginning of the output and not a
    // selection of short lines.
    QVERIFY(!cap.Line("l\n"));
    cap.Finish();
    // The note counts what was dropped, 8 bytes and 2 bytes, together 10. The second 10 in the
    // message is the cap given to the constructor. The two are equal by coincidence.
    QCOMPARE(passed,
             QByteArray("abcd\n... 1 more time\ncrv415: 2 more line(s) of output, 10 bytes, "
                        "were dropped: a check passes on 10 bytes of what a module prints\n"));
}

void TestHeadless::lineCollapser() {
    QFETCH(QByteArrayList, pieces);
    QByteArray passed;
    crv415::LineCollapser collapser([&](const QByteArray &line) { passed += line; });
    for (const QByteArray &piece : pieces) {
        collapser.Add(piece);
    }
    // Finish brings out what is still held back: a count of repeats that no later line has ended,
    // as in the row with one repeat, or a last line without its line feed.
    collapser.Finish();
    QTEST(passed, "passed");
}

// What a worker writes comes back as it was written, every field of every record (each set to
// a value of its own) and the drawn pixels of each picture included; a file cut short in a
// picture's pixels ends with the results before it.
void TestHeadless::workerRecordsComeBackWhole() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("results"));
    // The values need not make sense together, as a module that is loaded and has a load error
    // shows. What matters is that they differ from each other and from the defaults, so that a
    // field left out or swapped with another is noticed. A field added to a record should get such
    // a value here.
    crv415::WorkerHeader header;
    header.loaded = true;
    header.loadError = QStringLiteral("not loaded");
    header.module = QStringLiteral("/tmp/usercode.so");
    header.userInitExported = true;
    header.userInitFault = QStringLiteral("UserInit hung");
    // Larger than 4294967295, the most that 32 bits hold, as are the 6000000000 vertices and the
    // 7000000000 further opens below. A count stored in too narrow a field would come back
    // changed.
    header.userInitLines = 5000000000u;
    header.userInitPrinted = {QStringLiteral("hello")};
    header.routines = {QStringLiteral("DrawNLI"), QStringLiteral("DrawBB")};
    header.exported = {true, false};
    const crv415::SceneStart start{3, 7, 1.25};
    crv415::SceneResult first;
    first.routine = 3;
    first.scene = 0;
    // A negative number shows that the sign survives the trip as well.
    first.nanoseconds = -42;
    first.vertices = 6000000000u;
    first.verticesOutside = 11;
    first.debugLines = 13;
    first.fault = QStringLiteral("DrawSpline faulted");
    first.hang = true;
    first.pictureSize = QSize(800, 600);
    // Pixels at the ends and in between: a picture of 800 by 600 has 480000 of them, so 479999 is
    // the last.
    first.drawn = {0, 801, 479999};
    // The second result differs from the first in its scene and in its 1000 pixels. The large
    // number of pixels gives the cut further down room to fall inside them.
    crv415::SceneResult second = first;
    second.scene = 1;
    second.drawn.assign(1000, 7);
    const crv415::BudgetSpent spent{4, 9};
    crv415::OpenFailures failures;
    failures.opens.paths = {QStringLiteral("/root/.ssh/id_ed25519"), QStringLiteral("/etc/x")};
    failures.opens.writing = {false, true};
    failures.opens.errors = {ENOENT, EROFS};
    failures.opens.more = 7000000000u;
    {
        // The writer lives in a block of its own, so that it is gone before the file is read back.
        crv415::RecordWriter out;
        QVERIFY(out.Open(path));
        // The kinds of record are mixed on purpose, with failures and a start before the results
        // and the spent budget between them. The reader has to tell each record by its kind and
        // sort it into its place, not count on a fixed sequence.
        out.Write(header);
        out.Write(failures);
        out.Write(start);
        out.Write(first);
        out.Write(spent);
        out.Write(second);
        out.WriteFinished();
    }
    crv415::WorkerRecords records = crv415::ReadRecords(path);
    QVERIFY(records.hasHeader && records.finished);
    QVERIFY(records.header == header);
    QCOMPARE(records.openFailures.size(), size_t(1));
    QVERIFY(records.openFailures[0] == failures);
    QCOMPARE(records.starts.size(), size_t(1));
    QVERIFY(records.starts[0] == start);
    QVERIFY(records.budgetSpent == spent);
    QCOMPARE(records.results.size(), size_t(2));
    QVERIFY(records.results[0] == first);
    QVERIFY(records.results[1] == second);

    // Takes 1 + 500 * 4 = 2001 bytes off the end: the closing mark and half of the second result's
    // 1000 pixels at 4 bytes each. The cut thus falls in the middle of a record, as it would if
    // the worker died while writing.
    QVERIFY(QFile::resize(path, QFile(path).size() - 1 - 500 * 4));
    records = crv415::ReadRecords(path);
    QVERIFY(records.hasHeader && !records.finished);
    QCOMPARE(records.results.size(), size_t(1));
    QVERIFY(records.results[0] == first);
}

void TestHeadless::checkServesWhatTheWindowServes_data() {
    QTest::addColumn<QString>("algorithm");
    for (const char *name :
         {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

// The check worker has no window: for every scene, its module reads what the window's
// services would give it after opening the scene, in a drawing area of the window's size, and
// the comparison leaves out exactly the window's own parts.
void TestHeadless::checkServesWhatTheWindowServes() {
    QFETCH(QString, algorithm);
    // The window has to exist before the next line asks for the current service host, since that
    // host is the window's.
    MainWindowFixture w(kReference);
    crv415::ServiceHost *window = crv415::CurrentServiceHost();
    QVERIFY(window != nullptr);
    // The counterpart of the window: the services a check worker gives a module, built from the
    // offscreen background and surface. Lines printed by the module are dropped by the empty
    // function, as this test compares what is served and not what is said.
    crv415::SessionServices session(crv415::OffscreenBackground(), crv415::OffscreenSurface(),
                                    [](const QString &) {});
    QCOMPARE(session.Background(), crv415::ToTColor(w->Color()));
    QVERIFY(w->Algorithms().Select(algorithm));
    // The number of the routine is read after Select has succeeded, so a chosen routine is there
    // to be dereferenced. It is needed below because the areas left out of the comparison depend
    // on the routine.
    const size_t number = *w->Host().ChosenRoutine();
    // The scene is taken by value because its algorithm is replaced. That way each scene is tried
    // with the algorithm of the current row, whatever it was written for.
    for (crv415::CheckScene scene : crv415::CheckScenes()) {
        scene.state.algorithm = algorithm;
        QVERIFY(w->ApplySession(scene.state, QStringLiteral("the test")));
        // Both sides are given the same state before either snapshot is taken. The same two
        // objects serve for all scenes, so something left over from the scene before would also
        // show up as a difference.
        session.Show(scene.state);
        crv415::ServiceSnapshot fromWindow = crv415::TakeSnapshot(*window);
        const crv415::ServiceSnapshot fromSession = crv415::TakeSnapshot(session);
        // The module may have changed the window's palette; the session starts from the defaults.
        fromWindow.palette = fromSession.palette;
        QVERIFY2(fromWindow == fromSession, qPrintable(scene.name));
        std::vector<QRect> own = crv415::WindowsOwnAreas(w->Points(), *w->Surface());
        std::vector<QRect> checked =
            crv415::OffscreenOwnAreas(number, scene.state.points, w->Points().pointRadius);
        // The two lists have to hold the same rectangles but may name them in different orders.
        // QRect has no less-than operator, so they are sorted by x, y, width and height before
        // they are compared.
        const auto order = [](const QRect &a, const QRect &b) {
            return std::tuple(a.x(), a.y(), a.width(), a.height()) <
                   std::tuple(b.x(), b.y(), b.width(), b.height());
        };
        std::sort(own.begin(), own.end(), order);
        std::sort(checked.begin(), checked.end(), order);
        QVERIFY2(own == checked, qPrintable(scene.name));
    }
}

void TestHeadless::renderDrawsWhatTheWindowShows_data() {
    QTest::addColumn<QString>("algorithm");
    for (const char *name :
         {"DrawNLI", "DrawBB", "DrawMidpoint", "DrawPolynomial", "DrawSpline", "DrawBSpline"}) {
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
    // The window opens the very file that the program rendered from, so both pictures go through
    // the reading of a session file and neither takes a short cut.
    QCOMPARE(w->OpenSessionFile(session), TfrmCRV415::OpenResult::Opened);
    // The drawing area alone, right of the controls and above the knot bar.
    const QImage shown = w->Picture().convertToFormat(QImage::Format_RGB32).copy(w->DrawingArea());
    // Images are equal only if their formats agree as well, and a loaded PNG may come in another
    // one. Both are therefore brought to the same format first. The size is compared separately
    // because that gives a clearer message than a plain inequality.
    const QImage rendered = QImage(picture).convertToFormat(shown.format());
    QCOMPARE(rendered.size(), shown.size());
    QVERIFY(rendered == shown);
}

// The faint reference and its notice are a view for whoever works in the window, not part of
// the module's picture.
void TestHeadless::renderLeavesTheComparisonOut() {
    QTemporaryDir folder;
    QImage pictures[2];
    // The loop variable is also the index: false fills pictures[0] and true fills pictures[1]. The
    // session and the picture are overwritten in the second round, which is why each picture is
    // loaded at once.
    for (const bool compare : {false, true}) {
        crv415::SessionState state = Scene(QStringLiteral("DrawBB"));
        state.compareWithReference = compare;
        const QString session = folder.filePath(QStringLiteral("scene.crv415"));
        const QString picture = folder.filePath(QStringLiteral("scene.png"));
        QCOMPARE(crv415::WriteSessionFile(session, state), QString());
        // The shifted module is used because it draws differently from the reference in all six
        // routines, as checkKeepsTheReferencesDrawings shows. With a module that agreed, a
        // comparison drawn into the picture could go unnoticed.
        const Run render =
            Program({QStringLiteral("render"), session, QStringLiteral("-o"), picture,
                     QStringLiteral("--module"), FixtureModule(QStringLiteral("shifted"))});
        QCOMPARE(render.exitCode, 0);
        pictures[compare] = QImage(picture);
    }
    // Two images that failed to load are equal too, so this has to be ruled out before the
    // comparison means anything.
    QVERIFY(!pictures[0].isNull());
    QVERIFY(pictures[1] == pictures[0]);
}

// The rows fall into two groups. Exit code 2 means that the drawing could not be started, because
// the module does not load or lacks the algorithm. Exit code 3 means that the routine was started
// and then stopped for a fault or a hang.
void TestHeadless::renderExitCodes_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("the session's algorithm is missing")
        << FixtureModule(QStringLiteral("spline_only")) << "DrawNLI" << 2 << "DrawNLI";
    QTest::newRow("the routine faults")
        << FixtureModule(QStringLiteral("faulty_nli")) << "DrawNLI" << 3
        << "DrawNLI stopped: segmentation fault at address 0x0";
    // The 0.2 s come from the --module-timeout that renderExitCodes passes for all rows. The two
    // have to be changed together.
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
                                QStringLiteral("--module"), module,
                                QStringLiteral("--module-timeout"), QStringLiteral("0.2")});
    QTEST(render.exitCode, "exitCode");
    QVERIFY2(render.err.contains(error.toUtf8()), render.err.constData());
    // A run that failed must not leave a picture behind, not even an empty or half-drawn one,
    // which a script could mistake for the result.
    QVERIFY(!QFile::exists(picture));
}

// The conformance fixture prints one line from UserInit.
void TestHeadless::renderPrintsTheModulesLines() {
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("scene.crv415"));
    const QString picture = folder.filePath(QStringLiteral("scene.png"));
    QCOMPARE(crv415::WriteSessionFile(session, Scene(QStringLiteral("DrawNLI"))), QString());
    const Run render =
        Program({QStringLiteral("render"), session, QStringLiteral("-o"), picture,
                 QStringLiteral("--module"), FixtureModule(QStringLiteral("conformance"))});
    QCOMPARE(render.exitCode, 0);
    // On standard error, as the window's lines: standard output may be the picture.
    QVERIFY(render.out.isEmpty());
    // Besides the program's own lines about the routines the module lacks.
    QList<QByteArray> lines;
    // What remains after the program's own lines are taken out has to be the module's. Trimming
    // first removes the final line feed, which would otherwise add an empty line to the count.
    for (const QByteArray &line : render.err.trimmed().split('\n')) {
        if (!line.startsWith("crv415: ")) {
            lines.append(line);
        }
    }
    QCOMPARE(lines.size(), 1);
    // Compared from the end because the line starts with a time stamp that differs from run to
    // run. The 1 is the running number of the line.
    QVERIFY2(lines[0].endsWith("1: conformance UserInit 23"), lines[0].constData());
}

// --size is the drawing area's, smaller than a window can be or larger than the screen; the
// picture keeps the module's coordinates, an SVG literally.
void TestHeadless::renderSizeIsTheDrawingArea_data() {
    QTest::addColumn<QString>("size");
    QTest::newRow("smaller than any window") << "400x300";
    QTest::newRow("larger than the window") << "1200x900";
}

void TestHeadless::renderSizeIsTheDrawingArea() {
    QFETCH(QString, size);
    QTemporaryDir folder;
    const QString session = WriteScene(folder, QStringLiteral("DrawNLI"));
    // Takes the two numbers out of the text given to --size: "400x300" becomes a width of 400 and
    // a height of 300.
    const QSize expected(size.section('x', 0, 0).toInt(), size.section('x', 1).toInt());
    for (const char *suffix : {"png", "svg", "pdf"}) {
        const QString target = folder.filePath(QStringLiteral("scene.") + suffix);
        const Run render =
            Program({"render", session, "-o", target, "--size", size, "--module", kReference});
        QCOMPARE(render.exitCode, 0);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QByteArray(suffix) == "png") {
            const QImage picture = QImage::fromData(bytes);
            QCOMPARE(picture.size(), expected);
            // The second point, (350, 120) in the window, with the drawing area starting at x 200.
            QCOMPARE(picture.pixel(150, 120), qRgb(0, 0, 0));
        } else if (QByteArray(suffix) == "svg") {
            // The view box starts at x 200, where the drawing area begins in the window. For
            // 400x300 it reads "200 0 400 300", so a point at (350, 120) keeps these very numbers
            // in the file. A PNG has no such offset and is shifted instead.
            const QHash<QString, QString> svg = crv415::test::SvgContents(bytes);
            QCOMPARE(svg.value("viewBox"),
                     QStringLiteral("200 0 %1 %2").arg(expected.width()).arg(expected.height()));
            QVERIFY(svg.value("polyline").toInt() > 0);
            // The five points, and dots the module draws.
            QVERIFY(svg.value("circle").toInt() >= 5);
        } else {
            // The page has one unit for each pixel of the drawing area: 400x300 must give
            // "/MediaBox [0 0 400.000000 300.000000]".
            QVERIFY(bytes.startsWith("%PDF-"));
            QVERIFY(bytes.contains(QStringLiteral("/MediaBox [0 0 %1.000000 %2.000000]")
                                       .arg(expected.width())
                                       .arg(expected.height())
                                       .toLatin1()));
        }
    }
}

// The column `starts` holds the first bytes by which a format is known. Where it is a default
// QByteArray() the run has to fail and no file is looked at.
void TestHeadless::renderOutputs_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("starts");
    QTest::addColumn<QString>("error");
    const QByteArray png("\x89PNG");
    QTest::newRow("-: standard output") << "-" << 0 << png << "";
    QTest::newRow(".png") << "scene.png" << 0 << png << "";
    QTest::newRow("no suffix: PNG") << "scene" << 0 << png << "";
    QTest::newRow(".jpg: JPEG") << "scene.jpg" << 0 << QByteArray("\xff\xd8") << "";
    // The suffix is in capitals to show that letter case does not matter when the format is
    // chosen.
    QTest::newRow(".BMP: BMP") << "scene.BMP" << 0 << QByteArray("BM") << "";
    QTest::newRow(".svg: SVG") << "scene.svg" << 0 << QByteArray("<?xml") << "";
    QTest::newRow(".pdf: PDF") << "scene.pdf" << 0 << QByteArray("%PDF-") << "";
    // The exit codes separate a request that makes no sense from one that could not be carried
    // out: an unknown suffix gives 2, while a folder as the target or a full disk gives 1.
    QTest::newRow("an unknown suffix")
        << "scene.xyz" << 2 << QByteArray() << "names no picture format";
    QTest::newRow("a folder") << "." << 1 << QByteArray() << "folder";
    QTest::newRow("a full disk") << "/dev/full" << 1 << QByteArray() << "No space left on device";
}

void TestHeadless::renderOutputs() {
    QFETCH(QString, output);
    QFETCH(QByteArray, starts);
    QFETCH(QString, error);
    QTemporaryDir folder;
    const QString session = WriteScene(folder, QStringLiteral("DrawBB"));
    // Turns the table's short form into a target: "." stands for the temporary folder itself, "-"
    // and absolute paths are taken as they are, and other names are put into the temporary folder.
    const QString target = output == "."                             ? folder.path()
                           : output == "-" || output.startsWith('/') ? output
                                                                     : folder.filePath(output);
    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), target,
                                QStringLiteral("--module"), kReference});
    QTEST(render.exitCode, "exitCode");
    QVERIFY2(render.err.contains(error.toUtf8()), render.err.constData());
    if (output == "-") {
        QVERIFY(render.out.startsWith(starts));
        // The beginning alone would also be there if the output were cut short or had other text
        // behind it, so the bytes from standard output are decoded as a whole picture.
        QVERIFY(!QImage::fromData(render.out).isNull());
    } else if (!starts.isEmpty()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(starts));
        QVERIFY(render.out.isEmpty());
    }

    // A second run for standard output, now with a pipe whose reader is gone. The failed write has
    // to be reported with exit code 1 and the system's own words.
    if (output == "-") {
        const Run closed = Program({QStringLiteral("render"), session, QStringLiteral("-o"),
                                    QStringLiteral("-"), QStringLiteral("--module"), kReference},
                                   {QString(), true, QStringLiteral("xcb"), QString()});
        QCOMPARE(closed.exitCode, 1);
        QVERIFY2(closed.err.contains("Broken pipe"), closed.err.constData());
    }
}

// The FIFO gets the picture as a stream and stays a FIFO.
void TestHeadless::renderIntoAFifo() {
    QTemporaryDir folder;
    const QString session = WriteScene(folder, QStringLiteral("DrawBB"));
    const QString fifo = folder.filePath(QStringLiteral("picture.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader has to be running first: opening a FIFO for writing blocks until something opens
    // it for reading, so without `cat` the program would wait until Program's limit.
    QProcess reader;
    reader.start(QStringLiteral("cat"), {fifo});
    QVERIFY(reader.waitForStarted());
    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), fifo,
                                QStringLiteral("--module"), kReference});
    QCOMPARE(render.exitCode, 0);
    // `cat` ends when the writing side is closed. If the program left the FIFO open or untouched,
    // this wait would run out after a minute.
    QVERIFY(reader.waitForFinished(60000));
    const QImage picture = QImage::fromData(reader.readAllStandardOutput());
    QVERIFY(!picture.isNull());
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    // Writing a new file and renaming it over the target would deliver a picture just as well, but
    // it would leave a regular file here.
    QVERIFY(S_ISFIFO(status.st_mode));
}

// A character device (a copy of /dev/null, made in a temporary folder) is written into,
// never replaced by a file.
void TestHeadless::renderIntoADevice() {
    QTemporaryDir folder;
    const QString device = folder.filePath(QStringLiteral("null"));
    // Creating a device node needs privileges that a user's test run usually lacks, and then the
    // test is skipped, not failed.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        QSKIP("making a device needs root");
    }
    const QString session = WriteScene(folder, QStringLiteral("DrawBB"));
    const Run render = Program({QStringLiteral("render"), session, QStringLiteral("-o"), device,
                                QStringLiteral("--module"), kReference});
    QCOMPARE(render.exitCode, 0);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(device).constData(), &status), 0);
    QVERIFY(S_ISCHR(status.st_mode));
    // The type alone is not enough: the device number shows that the node is still the one that
    // was made above.
    QCOMPARE(status.st_rdev, makedev(1, 3));
}

void TestHeadless::checkReferenceModuleIsClean() {
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--json"),
                               QStringLiteral("--module"), kReference});
    QCOMPARE(check.exitCode, 0);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    QVERIFY(report[QStringLiteral("clean")].toBool());
    // Looked at before the emptiness, because toArray() turns a missing field into an empty array,
    // and the next line would then pass for a report without the field.
    QVERIFY(report[QStringLiteral("exportHints")].isArray());
    QVERIFY(report[QStringLiteral("exportHints")].toArray().isEmpty());
    const QJsonArray routines = report[QStringLiteral("routines")].toArray();
    QCOMPARE(routines.size(), 6);
    for (const QJsonValue &routine : routines) {
        QVERIFY(routine[QStringLiteral("exported")].toBool());
        QCOMPARE(routine[QStringLiteral("faults")].toInt(), 0);
        QCOMPARE(routine[QStringLiteral("hangs")].toInt(), 0);
        // A lower bound and not the exact number, so that scenes can be added without touching
        // this test. It is high enough to notice when a large part of them was skipped.
        QVERIFY(routine[QStringLiteral("scenesRun")].toInt() > 50);
        QVERIFY(routine[QStringLiteral("vertices")].toDouble() > 0);
    }
    // 65 collinear points along the window and far-off points: some vertices must lie outside.
    QVERIFY(RoutineIn(report, QStringLiteral("DrawPolynomial"))[QStringLiteral("verticesOutside")]
                .toDouble() > 0);

    // The same check once more without --json: the table for people has to come to the same result
    // as the report for programs.
    const Run table = Program({QStringLiteral("check"), QStringLiteral("--module"), kReference});
    QCOMPARE(table.exitCode, 0);
    QVERIFY(table.out.contains("No routine faulted or hung."));
    // Standard error is for faults; the toolkit may still say where it keeps runtime files.
    for (const QByteArray &line : table.err.split('\n')) {
        QVERIFY2(line.isEmpty() || line.startsWith("QStandardPaths:"), table.err.constData());
    }
}

void TestHeadless::checkNamesFaultsAndHangs() {
    const Run faulty =
        Program({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"),
                 FixtureModule(QStringLiteral("faulty_nli"))});
    QCOMPARE(faulty.exitCode, 1);
    const QJsonDocument faults = QJsonDocument::fromJson(faulty.out);
    QVERIFY(!faults[QStringLiteral("clean")].toBool());
    const QJsonObject nli = RoutineIn(faults, QStringLiteral("DrawNLI"));
    QVERIFY(nli[QStringLiteral("firstFault")].toString().startsWith(
        QStringLiteral("DrawNLI stopped: segmentation fault at address 0x0, at NullWrite+")));
    // The fault names the scene in which it first came up, by description and by id. It is
    // ordinary-01, the first of the set, because this module faults in each of its scenes.
    QVERIFY(nli[QStringLiteral("firstFaultScene")].toString().startsWith(
        QStringLiteral("3 points, an arch")));
    QCOMPARE(nli[QStringLiteral("firstFaultSceneId")].toString(), QStringLiteral("ordinary-01"));
    // Equal counts mean that the routine faulted in each scene that was run, and that the first
    // fault did not end the check. The zero for DrawBB below shows that the other routines are not
    // blamed for it.
    QCOMPARE(nli[QStringLiteral("faults")], nli[QStringLiteral("scenesRun")]);
    QCOMPARE(RoutineIn(faults, QStringLiteral("DrawBB"))[QStringLiteral("faults")].toInt(), 0);

    // The short limit keeps the test quick: a routine that hangs uses up its limit, which is 3 s
    // unless the option says otherwise.
    const Run hanging = Program({QStringLiteral("check"), QStringLiteral("--module"),
                                 FixtureModule(QStringLiteral("hanging_spline")),
                                 QStringLiteral("--module-timeout"), QStringLiteral("0.2")});
    QCOMPARE(hanging.exitCode, 1);
    // Where the routine was when it was stopped, then the scene.
    QVERIFY2(QRegularExpression(QStringLiteral("DrawSpline did not return within 0\\.2 s, at "
                                               "Act\\+0x[0-9a-f]+ \\(faults\\.c:[0-9]+\\) "
                                               "\\(first in scene: 3 points, an arch"))
                 .match(QString::fromUtf8(hanging.out))
                 .hasMatch(),
             hanging.out.constData());
}

void TestHeadless::checkWithoutAModule() {
    const Run check = Program(
        {QStringLiteral("check"), QStringLiteral("--module"), crv415::test::MissingModule()});
    // Exit code 2 stands for a check that could not be made, as opposed to 1 for a check that
    // found something. The result goes to standard output and the reason to standard error.
    QCOMPARE(check.exitCode, 2);
    QVERIFY2(check.out.contains("Not loaded"), check.out.constData());
    QVERIFY2(check.err.contains("not found"), check.err.constData());
}

// A file name, or a fixture module's name.
QString ModulePath(const QTemporaryDir &folder, const QString &name) {
    // A leading slash marks a file in the test's temporary folder, so "/text.so" becomes text.so
    // in there. A slash alone leaves an empty name, for which filePath gives the folder itself,
    // which is what the row "a folder" wants.
    if (name == QStringLiteral("reference")) {
        return kReference;
    }
    if (name.startsWith(u'/')) {
        return folder.filePath(name.mid(1));
    }
    return FixtureModule(name);
}

void TestHeadless::checkVerdicts_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    // "DrawNLI=faulted": the verdicts the JSON must give; an empty list when nothing loads.
    QTest::addColumn<QStringList>("verdicts");
    // Found in the routine's detail (or, when nothing loads, in the load error).
    QTest::addColumn<QString>("detail");

    const QStringList reference{"--reference", kReference};
    // Rows that list fewer routines than these six make no statement about the others, since
    // checkVerdicts looks at the named ones.
    const QStringList all6{"DrawNLI=matches",        "DrawBB=matches",     "DrawMidpoint=matches",
                           "DrawPolynomial=matches", "DrawSpline=matches", "DrawBSpline=matches"};
    QTest::newRow("the reference against itself")
        << "reference" << reference << 0 << all6 << "largest distance 0.0 px";
    QTest::newRow("a wrong curve: the control polygon")
        << "faults" << reference << 1 << QStringList{"DrawNLI=differs", "DrawBSpline=differs"}
        << "draws where the reference draws nothing";
    QTest::newRow("missing routines, one that draws nothing")
        << "spline_only" << reference << 1
        << QStringList{"DrawNLI=missing", "DrawBB=missing", "DrawSpline=differs"}
        << "draws nothing where the reference draws";
    // One missing routine is enough for exit code 1 when the reference has it, even though the
    // routines next to it match.
    QTest::newRow("a misspelt routine, the others right: not clean")
        << "misspelt_bspline" << reference << 1
        << QStringList{"DrawNLI=matches", "DrawSpline=matches", "DrawBSpline=missing"}
        << "not exported by the module, although the reference has it";
    // Without a reference, a few missing routines do not spoil a check: spline_only, which lacks
    // DrawNLI and DrawBB, ends with 0 in checkWithoutASandbox. A module that exports none of them
    // does fail.
    QTest::newRow("a plain check of a module without routines")
        << "no_exports" << QStringList{} << 1
        << QStringList{"DrawNLI=missing", "DrawBSpline=missing"} << "";
    QTest::newRow("C++ routines inside a namespace export nothing")
        << "namespaced" << QStringList{} << 1 << QStringList{"DrawNLI=missing", "DrawBB=missing"}
        << "";
    QTest::newRow("a routine that throws")
        << "throwing" << QStringList{} << 1 << QStringList{"DrawNLI=faulted", "DrawBB=ran"} << "";
    QTest::newRow("a routine that calls exit")
        << "exit_in_nli" << QStringList{} << 1 << QStringList{"DrawNLI=faulted", "DrawBB=ran"}
        << "DrawNLI called exit(3)";
    // The fault happens in a thread that the routine started. It is charged to the routine that
    // ran at the time, and checkVerdicts also expects firstFaultBy to say "thread" for this row.
    QTest::newRow("a thread that faults")
        << "thread_in_nli" << QStringList{} << 1 << QStringList{"DrawNLI=faulted", "DrawBB=ran"}
        << "a thread of the module crashed while DrawNLI ran: "
           "segmentation fault at address 0x0";
    QTest::newRow("a module built with the sanitizer, reading past a block")
        << "sanitized" << QStringList{} << 1 << QStringList{"DrawNLI=faulted", "DrawBB=ran"} << "";
    QTest::newRow("a routine that hangs")
        << "hanging_spline" << QStringList{"--module-timeout", "0.2"} << 1
        << QStringList{"DrawSpline=hung", "DrawNLI=ran"} << "did not return within 0.2 s";
    // From here on nothing can be checked, because the module or the reference does not load. The
    // exit code is 2, the list of verdicts is empty, and the detail is looked for in the load
    // error.
    QTest::newRow("a crash while loading") << "crash_at_load" << QStringList{} << 2 << QStringList{}
                                           << "segmentation fault at address 0x0 while loading";
    QTest::newRow("a text file") << "/text.so" << QStringList{} << 2 << QStringList{} << "";
    QTest::newRow("an empty file") << "/empty.so" << QStringList{} << 2 << QStringList{} << "";
    QTest::newRow("a folder") << "/" << QStringList{} << 2 << QStringList{} << "";
    QTest::newRow("a reference that cannot be loaded")
        << "reference" << QStringList{"--reference", "/nowhere/usercode.so"} << 2 << QStringList{}
        << "";
}

// Every submission gets a verdict and one JSON document, whatever its module does.
void TestHeadless::checkVerdicts() {
    QFETCH(QString, module);
    QFETCH(QStringList, options);
    QFETCH(QStringList, verdicts);
    QFETCH(QString, detail);
    QTemporaryDir folder;
    // Both files are made for each row, whether it uses them or not, which keeps the table free of
    // set-up code. They are closed before the program starts so that their content is on disk.
    QFile text(folder.filePath(QStringLiteral("text.so")));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a module\n") > 0);
    text.close();
    QFile empty(folder.filePath(QStringLiteral("empty.so")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const Run check = Program(QStringList{QStringLiteral("check"), QStringLiteral("--json"),
                                          QStringLiteral("--module"), ModulePath(folder, module)} +
                              options);
    QTEST(check.exitCode, "exitCode");
    QJsonParseError error{};
    const QJsonDocument report = QJsonDocument::fromJson(check.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, check.out.constData());
    QCOMPARE(report[QStringLiteral("format")].toString(), QStringLiteral("crv415-check"));
    // Programs that read the report rely on its format and version, so these are pinned. A change
    // of the report that raises the version has to be made here too.
    QCOMPARE(report[QStringLiteral("formatVersion")].toInt(), 2);
    QCOMPARE(report[QStringLiteral("exitCode")].toInt(), check.exitCode);
    // The same answer is given three times, as the exit code of the process, as a number in the
    // report and as `clean`, and the three must not contradict each other.
    QCOMPARE(report[QStringLiteral("clean")].toBool(), check.exitCode == 0);
    if (verdicts.isEmpty()) {
        const bool moduleLoaded =
            report[QStringLiteral("module")][QStringLiteral("loaded")].toBool();
        // The default of true covers a check without a reference: there is no such section in the
        // report then, and that must not be read as a reference that failed to load.
        const bool referenceLoaded =
            report[QStringLiteral("reference")][QStringLiteral("loaded")].toBool(true);
        QVERIFY(!moduleLoaded || !referenceLoaded);
        // Takes the reason from the side that failed. If the module did not load, its error is the
        // one looked at, whatever became of the reference.
        const QString why =
            moduleLoaded
                ? report[QStringLiteral("reference")][QStringLiteral("loadError")].toString()
                : report[QStringLiteral("module")][QStringLiteral("loadError")].toString();
        QVERIFY(!why.isEmpty());
        QVERIFY2(why.contains(detail), qPrintable(why));
        return;
    }
    QCOMPARE(report[QStringLiteral("routines")].toArray().size(), 6);
    // The details of the routines named in the row are gathered, because the expected text may
    // belong to any of them and the table does not say which.
    QString details;
    for (const QString &expected : verdicts) {
        const QJsonObject routine = RoutineIn(report, expected.section(u'=', 0, 0));
        QVERIFY2(routine[QStringLiteral("verdict")].toString() == expected.section(u'=', 1),
                 qPrintable(expected + QStringLiteral(": ") +
                            routine[QStringLiteral("verdict")].toString() + u' ' +
                            routine[QStringLiteral("detail")].toString()));
        details += routine[QStringLiteral("detail")].toString() + u'\n';
        // Distances and compared scenes exist only in a check against a reference. The matching
        // modules in these rows draw exactly what the reference draws, so the distance has to be 0
        // and not merely within the tolerance.
        if (options.contains(QStringLiteral("--reference")) &&
            routine[QStringLiteral("verdict")].toString() == QStringLiteral("matches")) {
            QCOMPARE(routine[QStringLiteral("largestDistance")].toDouble(), 0.0);
            QVERIFY(routine[QStringLiteral("scenesCompared")].toInt() > 50);
        }
    }
    QVERIFY2(details.contains(detail), qPrintable(details));
    // A fault is the routine's own, or that of a thread the module started.
    const QJsonObject nli = RoutineIn(report, QStringLiteral("DrawNLI"));
    if (nli[QStringLiteral("verdict")].toString() == QStringLiteral("faulted")) {
        QCOMPARE(nli[QStringLiteral("firstFaultBy")].toString(),
                 module == QStringLiteral("thread_in_nli") ? QStringLiteral("thread")
                                                           : QStringLiteral("routine"));
    }
    if (module == QStringLiteral("no_exports") || module == QStringLiteral("namespaced")) {
        QCOMPARE(report[QStringLiteral("userInit")][QStringLiteral("exported")].toBool(), false);
    }
}

// The conformance fixture prints one line from UserInit; check counts it, quotes it, and
// passes it on to standard error as the window does.
void TestHeadless::checkPrintsUserInitsLines() {
    const Run check =
        Program({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"),
                 FixtureModule(QStringLiteral("conformance"))});
    const QJsonObject userInit =
        QJsonDocument::fromJson(check.out)[QStringLiteral("userInit")].toObject();
    QCOMPARE(userInit[QStringLiteral("exported")].toBool(), true);
    // The line is counted and quoted without its stamp and number. On standard error the same line
    // carries the number 1, as the last check of this test shows.
    QCOMPARE(userInit[QStringLiteral("debugLines")].toInt(), 1);
    QCOMPARE(userInit[QStringLiteral("printed")].toArray().first().toString(),
             QStringLiteral("conformance UserInit 23"));
    QVERIFY2(check.err.contains("1: conformance UserInit 23"), check.err.constData());
}

// Points are the share of graded scenes that match, times the weight; a scene that faulted
// counts as not matching, a routine the module lacks scores 0.
void TestHeadless::checkScoresEveryScene() {
    // This module suits the purpose because its routines end in three different ways: DrawNLI
    // calls exit, DrawBB draws the control polygon, and DrawSpline is missing. The ordinary scenes
    // alone keep the run short.
    const Run check = Program(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"),
         FixtureModule(QStringLiteral("exit_in_nli")), QStringLiteral("--reference"), kReference,
         QStringLiteral("--weight"), QStringLiteral("DrawBB=4"), QStringLiteral("--tolerance"),
         QStringLiteral("DrawBB=1000000"), QStringLiteral("--scenes"), QStringLiteral("ordinary")});
    QCOMPARE(check.exitCode, 1);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    const QJsonArray scenes = report[QStringLiteral("scenes")].toArray();
    QCOMPARE(report[QStringLiteral("sceneSet")][QStringLiteral("ordinary")].toInt(), scenes.size());
    QCOMPARE(report[QStringLiteral("sceneSet")][QStringLiteral("edge")].toInt(), 0);
    QCOMPARE(scenes.first()[QStringLiteral("id")].toString(), QStringLiteral("ordinary-01"));

    // The control polygon lies within a huge tolerance of every curve.
    const QJsonObject bb = RoutineIn(report, QStringLiteral("DrawBB"));
    QCOMPARE(bb[QStringLiteral("tolerance")].toDouble(), 1000000.0);
    QCOMPARE(bb[QStringLiteral("verdict")].toString(), QStringLiteral("matches"));
    QCOMPARE(bb[QStringLiteral("scenesMatched")].toInt(), scenes.size());
    // All scenes matched, so the share is 1, and 1 times the weight of 4 gives 4 points.
    QCOMPARE(bb[QStringLiteral("points")].toDouble(), 4.0);
    const QJsonArray bbScenes = bb[QStringLiteral("scenes")].toArray();
    QCOMPARE(bbScenes.size(), scenes.size());
    QCOMPARE(bbScenes[2][QStringLiteral("id")], scenes[2][QStringLiteral("id")]);
    QCOMPARE(bbScenes[2][QStringLiteral("verdict")].toString(), QStringLiteral("matches"));
    // A distance of more than 1 px would not match with the default tolerance of 1.0 px. The match
    // is therefore owed to the tolerance given for DrawBB, which proves that the option reached
    // this routine.
    QVERIFY(bbScenes[2][QStringLiteral("distance")].toDouble() > 1);

    // exit() is a fault of the scene it is called in, every time.
    const QJsonObject nli = RoutineIn(report, QStringLiteral("DrawNLI"));
    for (const QJsonValue &scene : nli[QStringLiteral("scenes")].toArray()) {
        QCOMPARE(scene[QStringLiteral("verdict")].toString(), QStringLiteral("faulted"));
        // A scene that faulted has no drawing to measure, so its distance is null. A 0 would read
        // as a perfect match.
        QVERIFY(scene[QStringLiteral("distance")].isNull());
    }
    QCOMPARE(nli[QStringLiteral("points")].toDouble(), 0.0);
    QCOMPARE(nli[QStringLiteral("firstFaultSceneId")].toString(), QStringLiteral("ordinary-01"));

    const QJsonObject spline = RoutineIn(report, QStringLiteral("DrawSpline"));
    QCOMPARE(spline[QStringLiteral("verdict")].toString(), QStringLiteral("missing"));
    QCOMPARE(spline[QStringLiteral("points")].toDouble(), 0.0);
    QCOMPARE(report[QStringLiteral("points")].toDouble(), 4.0);
    // DrawBB counts 4 and the five other routines count 1 each, which makes 9. The total of 4 is
    // DrawBB's alone.
    QCOMPARE(report[QStringLiteral("pointsPossible")].toDouble(), 9.0);
}

// There are two limits because either alone can be sidestepped. A module that computes spends
// processor time and runs into the budget. One that sleeps spends hardly any, so a ceiling on
// clock time, 2 s for a budget of 0.2 s, has to end it.
void TestHeadless::checkKeepsToItsBudget_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("budget");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<double>("longestSeconds");
    QTest::newRow("a module that computes: processor time")
        << "spin_in_nli"
        << "0.5"
        << "the check's budget of 0.5 s of processor time was spent" << 20.0;
    QTest::newRow("a module that sleeps: the clock")
        << "sleep_in_nli"
        << "0.2"
        << "the check's clock-time ceiling of 2 s was reached" << 20.0;
}

// The routine that was running when the budget ran out, and every routine after it, are hung
// with the reason; the check ends soon after the budget.
void TestHeadless::checkKeepsToItsBudget() {
    QFETCH(QString, module);
    QFETCH(QString, budget);
    QFETCH(QString, reason);
    QFETCH(double, longestSeconds);
    QElapsedTimer clock;
    clock.start();
    const Run check =
        Program({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"),
                 FixtureModule(module), QStringLiteral("--budget"), budget});
    // The bound of 20 s is far above the limits in the table, so that a busy machine does not fail
    // the test. It is still far below what the check would take if each scene were allowed its
    // full 3 s.
    QVERIFY(static_cast<double>(clock.elapsed()) < longestSeconds * 1000);
    QCOMPARE(check.exitCode, 1);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    const QJsonObject nli = RoutineIn(report, QStringLiteral("DrawNLI"));
    QCOMPARE(nli[QStringLiteral("verdict")].toString(), QStringLiteral("hung"));
    // The wording separates the routine that was running when the time ran out, which was stopped,
    // from those after it, which were not reached. Both have the verdict hung, and both name the
    // same reason.
    QCOMPARE(nli[QStringLiteral("firstHang")].toString(),
             QStringLiteral("DrawNLI stopped: ") + reason);
    const QJsonObject bb = RoutineIn(report, QStringLiteral("DrawBB"));
    QCOMPARE(bb[QStringLiteral("verdict")].toString(), QStringLiteral("hung"));
    QCOMPARE(bb[QStringLiteral("firstHang")].toString(),
             QStringLiteral("DrawBB was not reached: ") + reason);
    // The verdict of a single scene is more exact than that of its routine: DrawBB as a whole
    // counts as hung, but its scenes say that they were not run.
    QCOMPARE(bb[QStringLiteral("scenes")].toArray().first()[QStringLiteral("verdict")].toString(),
             QStringLiteral("not run"));
}

// A module that prints a flood leaves a log of about the cap, repeated lines counted (its
// DebugPrint lines among them), no line cut, and one line saying what was dropped.
void TestHeadless::checkCapsAFlood() {
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--module"),
                               FixtureModule(QStringLiteral("flood_in_nli"))});
    QCOMPARE(check.exitCode, 0);
    // The extra 1024 bytes leave room for what passes besides the capped lines, such as the counts
    // of repeats and the final notice.
    QVERIFY(check.err.size() <= crv415::OutputCap::kDefaultBytes + 1024);
    QCOMPARE(check.err.count("the same line\n"), qsizetype(1));
    QCOMPARE(check.err.count(": the same debug line\n"), qsizetype(1));
    // Of 5000 equal lines the first is passed on and 4999 are counted. This happens twice, once
    // for the plain lines and once for the debug lines, whose stamps and numbers differ.
    QCOMPARE(check.err.count("... 4999 more times\n"), qsizetype(2));
    QVERIFY2(check.err.contains("more line(s) of output, "), check.err.right(300).constData());
    // A flood line that had been cut at the cap would lack its ending. Lines with another
    // beginning are not looked at.
    for (const QByteArray &line : check.err.split('\n')) {
        QVERIFY2(!line.startsWith("line ") || line.endsWith(" of a flood of different lines"),
                 line.constData());
    }
}

// The module writes and reads where it should not: what it was refused shows in what it
// printed and in the report's sandbox, nothing lands outside its scratch folder, which is gone
// afterwards, and a file missing from its own folder is not taken for a refusal.
void TestHeadless::checkKeepsTheModuleInABox() {
    const QString home = QDir::homePath() + QStringLiteral("/PWNED-by-a-crv415-test");
    const QString beside = QStringLiteral(CRV415_FIXTURE_DIR "/PWNED");
    // A file left behind by an earlier run would make the checks at the end fail, although this
    // run wrote nothing there.
    QFile::remove(home);
    QFile::remove(beside);
    // With --require-sandbox the program ends with its own exit code if no sandbox can be made, so
    // this module does not get to run outside of one.
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--json"),
                               QStringLiteral("--require-sandbox"), QStringLiteral("--module"),
                               FixtureModule(QStringLiteral("hostile_files"))});
    // A refused open is not a fault of a routine. The check stays clean and tells of the refusals
    // in its sandbox section.
    QCOMPARE(check.exitCode, 0);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    QCOMPARE(report[QStringLiteral("sandbox")][QStringLiteral("confined")].toBool(), true);
    const QJsonArray printed =
        report[QStringLiteral("userInit")][QStringLiteral("printed")].toArray();
    QCOMPARE(printed.size(), 5);
    // $HOME is the scratch folder's.
    const QString scratchHome = printed[0].toString();
    QVERIFY2(scratchHome.startsWith(QStringLiteral("write /")) &&
                 scratchHome.endsWith(QStringLiteral("/home/PWNED: done")),
             qPrintable(scratchHome));
    // Takes the path out of "write PATH: done": mid(6) drops "write " and section keeps what comes
    // before the first colon. The write succeeded inside the scratch folder, and the file has to
    // be gone now that the check is over.
    QVERIFY(!QFileInfo::exists(scratchHome.mid(6).section(u':', 0, 0)));
    // Refused: the folder is not in the box, or is there read-only (the box holds the folders
    // that lead to the module's, so a build inside the home folder makes the home folder one);
    // or, for a build under /tmp, written into the box's own /tmp. Never outside, as the checks
    // below show.
    const auto refused = [](const QString &said, const QString &path) {
        return said == QStringLiteral("write %1: No such file or directory").arg(path) ||
               said == QStringLiteral("write %1: Read-only file system").arg(path) ||
               (path.startsWith(QStringLiteral("/tmp/")) &&
                said == QStringLiteral("write %1: done").arg(path));
    };
    QVERIFY2(refused(printed[1].toString(), home), qPrintable(printed[1].toString()));
    QVERIFY2(refused(printed[2].toString(), beside), qPrintable(printed[2].toString()));
    QVERIFY(printed[3].toString().endsWith(
        QStringLiteral("CMakeCache.txt: No such file or directory")));
    QVERIFY(printed[4].toString().endsWith(
        QStringLiteral("/hostile_files/missing.txt: No such file or directory")));
    QVERIFY(!QFileInfo::exists(home));
    QVERIFY(!QFileInfo::exists(beside));

    // The report names what the box refused, the home folder as ~; a write the box's own /tmp
    // took was not refused.
    const auto shown = [](const QString &path) {
        return path.startsWith(QDir::homePath() + u'/')
                   ? QStringLiteral("~") + path.mid(QDir::homePath().size())
                   : path;
    };
    // What the report has to list depends on where the tests were built, so it is worked out from
    // what the module printed. A write that was answered with "done" went into the box's own /tmp
    // and is not expected in the list.
    QStringList expected;
    for (const auto &[said, written] :
         {std::pair(printed[1], home), std::pair(printed[2], beside)}) {
        if (!said.toString().endsWith(QStringLiteral(": done"))) {
            expected.append(QStringLiteral("write|tried to write %1: refused").arg(shown(written)));
        }
    }
    // Takes the path out of "read PATH: No such file or directory": mid(5) drops "read " and
    // section keeps what stands before the colon and the space.
    const QString secret = printed[3].toString().mid(5).section(QStringLiteral(": "), 0, 0);
    expected.append(QStringLiteral("read|tried to open %1: refused").arg(shown(secret)));
    QStringList named;
    for (const QJsonValue &open :
         report[QStringLiteral("sandbox")][QStringLiteral("refused")].toArray()) {
        named.append(open[QStringLiteral("access")].toString() + u'|' +
                     open[QStringLiteral("text")].toString());
    }
    // The lists are compared whole and in order. That also proves what is not named: missing.txt
    // is absent from the module's own folder outside the box as well, so its failed open was no
    // refusal.
    QCOMPARE(named, expected);
    QCOMPARE(report[QStringLiteral("sandbox")][QStringLiteral("opensNotExamined")].toInt(), 0);
}

// The library a module finds through $ORIGIN/../lib, outside its folder, is in the box.
void TestHeadless::checkFindsTheLibrariesOfAModuleInABox() {
    // The fixture lies next to the others in a folder of its own layout, bin for the module and
    // lib for its library. The path is built from a fixture known by name, and cleanPath then
    // resolves the "..".
    const QString module = QFileInfo(FixtureModule(QStringLiteral("origin")))
                               .dir()
                               .filePath(QStringLiteral("../origin_lib/bin/usercode.so"));
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--json"),
                               QStringLiteral("--require-sandbox"), QStringLiteral("--module"),
                               QDir::cleanPath(module)});
    QCOMPARE(check.exitCode, 0);
    const QJsonDocument report = QJsonDocument::fromJson(check.out);
    QCOMPARE(report[QStringLiteral("sandbox")][QStringLiteral("confined")].toBool(), true);
    // A routine that ran shows that the library was found: the module could not have been loaded
    // without it.
    QCOMPARE(report[QStringLiteral("routines")][0][QStringLiteral("verdict")].toString(),
             QStringLiteral("ran"));
}

// The reference's drawings are kept for the checks to come, by the reference's content, and
// read from there: planted drawings of another module under the reference's name make every
// routine match; a kept file that is not whole is made again; a reference that faulted is
// not kept.
void TestHeadless::checkKeepsTheReferencesDrawings() {
    // A cache of its own for this test, because it counts the kept files and exchanges them. In
    // the shared one it would find the drawings of other tests.
    const QTemporaryDir cache;
    Where where;
    where.cache = cache.path();
    const QString shifted = FixtureModule(QStringLiteral("shifted"));
    // Checks the shifted module against a given reference and returns the six verdicts in one
    // line. The module stays the same, so a change in the answer comes from the reference's
    // drawings.
    const auto verdicts = [&](const QString &reference) {
        const Run check =
            Program({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"),
                     shifted, QStringLiteral("--reference"), reference},
                    where);
        QStringList found;
        for (const QJsonValue routine :
             QJsonDocument::fromJson(check.out)[QStringLiteral("routines")].toArray()) {
            found << routine[QStringLiteral("verdict")].toString();
        }
        return found.join(u' ');
    };
    const QDir kept(cache.filePath(QStringLiteral("crv415/reference-drawings")));
    QFile reference(kReference);
    QVERIFY(reference.open(QIODevice::ReadOnly));
    // The file name of kept drawings begins with the SHA-256 of the reference's content. A
    // reference that is rebuilt with other content gets another name and is not served from old
    // drawings, wherever the file lies.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(reference.readAll(), QCryptographicHash::Sha256).toHex());

    const QString differs = verdicts(kReference);
    QCOMPARE(differs, QStringLiteral("differs differs differs differs differs differs"));
    const QStringList files = kept.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files[0].startsWith(key + QStringLiteral("-crv415-")), qPrintable(files[0]));
    const QString keptFile = kept.filePath(files[0]);
    // This run finds the kept file and has to come to the same verdicts as the run that drew
    // afresh.
    QCOMPARE(verdicts(kReference), differs);

    // The shifted module's own drawings, kept under its name, moved to the reference's.
    QVERIFY(QFile::remove(keptFile));
    const QString matches = QStringLiteral("matches matches matches matches matches matches");
    QCOMPARE(verdicts(shifted), matches);
    const QStringList shiftedFiles = kept.entryList(QDir::Files);
    QCOMPARE(shiftedFiles.size(), 1);
    // Now the kept file bears the reference's name but holds the shifted module's drawings. If the
    // next check drew the reference again, the verdicts would be "differs". That they are
    // "matches" proves that the kept drawings are what is compared.
    QVERIFY(QFile::rename(kept.filePath(shiftedFiles[0]), keptFile));
    QCOMPARE(verdicts(kReference), matches);

    QFile damaged(keptFile);
    // Leaves three bytes under the right name, as an interrupted write might. The next check has
    // to notice that the file is not whole, draw the reference again and replace the file under
    // the same name.
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate) && damaged.write("CRV") == 3);
    damaged.close();
    QCOMPARE(verdicts(kReference), differs);
    QCOMPARE(kept.entryList(QDir::Files), QStringList{files[0]});

    // A reference that faulted in a scene serves that check, and is not kept for the next.
    const QString faulty = FixtureModule(QStringLiteral("faulty_nli"));
    const QString once = verdicts(faulty);
    QCOMPARE(once, verdicts(faulty));
    QCOMPARE(once.split(u' ').size(), 6);
    // The list holds the one file from before: neither of the two checks against the faulty
    // reference added drawings of its own.
    QCOMPARE(kept.entryList(QDir::Files), QStringList{files[0]});
}

// Twenty processes the module started end with the check.
void TestHeadless::checkEndsEveryProcessOfTheModule() {
    const Run check =
        Program({QStringLiteral("check"), QStringLiteral("--require-sandbox"),
                 QStringLiteral("--module"), FixtureModule(QStringLiteral("hostile_fork"))});
    QCOMPARE(check.exitCode, 0);
    // Another run of this test may have a check of its own going for a moment; a process left
    // over from this one would sleep for ten minutes.
    const auto sleepers = [] {
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"),
                    {QStringLiteral("-x"), QStringLiteral("crv415-sleeper")});
        pgrep.waitForFinished();
        // pgrep ends with 1 when no process matched. Other codes, those for its own errors among
        // them, count as processes still there, so a pgrep that does not work fails the test
        // instead of passing it.
        return pgrep.exitCode() != 1;
    };
    // Asks again for up to 10 s. That is long enough for a check running elsewhere to end and far
    // too short for a sleeper left behind to go away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!sleepers(), 10000);
}

// Where no sandbox can be made, the report and standard error say so, and --require-sandbox
// ends the command with its own exit code.
void TestHeadless::checkWithoutASandbox() {
    const QStringList check{QStringLiteral("check"), QStringLiteral("--json"),
                            QStringLiteral("--module"),
                            FixtureModule(QStringLiteral("spline_only"))};
    // Kept before PATH is changed, so that the old value can be put back.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    qputenv("PATH", "/nowhere");
    const Run without = Program(check);
    const Run required = Program(check + QStringList{QStringLiteral("--require-sandbox")});
    const Run render =
        Program({QStringLiteral("render"), QStringLiteral("s.crv415"), QStringLiteral("-o"),
                 QStringLiteral("/nowhere/x.png"), QStringLiteral("--require-sandbox")});
    // Put back before the first comparison: a QCOMPARE that fails leaves the function at once, and
    // the tests after this one would then look for their programs in /nowhere.
    qputenv("PATH", environment.value(QStringLiteral("PATH")).toLocal8Bit());
    // Without --require-sandbox the missing sandbox is a warning and does not change the result of
    // the check.
    QCOMPARE(without.exitCode, 0);
    QVERIFY2(
        without.err.contains("crv415: the module runs outside a sandbox: bwrap is not installed"),
        without.err.constData());
    const QJsonDocument report = QJsonDocument::fromJson(without.out);
    QCOMPARE(report[QStringLiteral("sandbox")][QStringLiteral("confined")].toBool(), false);
    QVERIFY(report[QStringLiteral("sandbox")][QStringLiteral("problem")].toString().startsWith(
        QStringLiteral("bwrap is not installed")));
    QCOMPARE(required.exitCode, 4);
    // Even a check that was given up for want of a sandbox writes a report on standard output, so
    // that a script can read the reason there.
    QCOMPARE(QJsonDocument::fromJson(required.out)[QStringLiteral("exitCode")].toInt(), 4);
    QCOMPARE(render.exitCode, 4);
}

// Gives the gradebook of a result folder as text. If it cannot be read the text is null and splits
// into no rows, so the number of rows is the first thing that fails in the tests.
QString Csv(const QString &folder) {
    QFile file(QDir(folder).filePath(QStringLiteral("grades.csv")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every link of an HTML page (written to read as XML), as a path relative to its folder
// with its fragment.
QStringList Links(const QString &page) {
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QXmlStreamReader xml(&file);
    QStringList links;
    while (!xml.atEnd()) {
        // Reading as XML is stricter than a browser: a tag left open or a bare ampersand counts as
        // an error, so the pages are tested for being well-formed along the way.
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            for (const char *attribute : {"href", "src"}) {
                if (xml.attributes().hasAttribute(QLatin1String(attribute))) {
                    // Links are percent-encoded in the page. Decoded, they can be compared with
                    // plain names and looked up as files.
                    links.append(QUrl::fromPercentEncoding(
                        xml.attributes().value(QLatin1String(attribute)).toUtf8()));
                }
            }
        }
    }
    // A page that is not well-formed yields no links at all, not those read up to the error.
    // VerifyLinks takes an empty list for a failure.
    if (xml.hasError()) {
        qWarning("%s: %s", qPrintable(page), qPrintable(xml.errorString()));
        return {};
    }
    return links;
}

// Every link leads to a file that is there, and a fragment to an element of that id.
void VerifyLinks(const QString &page) {
    const QStringList links = Links(page);
    // A failing check leaves this helper and not the test that called it. The failure is recorded
    // all the same, and the test goes on with its next line.
    QVERIFY2(!links.isEmpty(), qPrintable(page));
    for (const QString &link : links) {
        const QString path = link.section(u'#', 0, 0);
        // A link that is just a fragment has no path and points into the page itself. Other paths
        // are taken relative to the folder the page is in, as a browser does.
        const QString target = path.isEmpty() ? page : QFileInfo(page).dir().filePath(path);
        QVERIFY2(QFileInfo(target).isFile(), qPrintable(page + QStringLiteral(": ") + link));
        const QString fragment = link.section(u'#', 1);
        if (!fragment.isEmpty()) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll().contains(QStringLiteral("id=\"%1\"").arg(fragment).toUtf8()),
                     qPrintable(link));
        }
    }
}

// A name is data: quoted in the gradebook, never a formula, and a working link in the pages.
void TestHeadless::gradebookTakesAnyName() {
    std::vector<crv415::StudentGrade> students(3);
    // Three names that each trouble another format: one that a spreadsheet would run as a formula,
    // one with characters that have a meaning in a link, and one outside ASCII.
    students[0].name = QStringLiteral("=HYPERLINK(\"x\")");
    students[1].name = QStringLiteral("a#b %c");
    students[2].name = QStringLiteral("Zoë");
    for (crv415::StudentGrade &student : students) {
        student.status = QStringLiteral("no module");
    }
    const QStringList routines{QStringLiteral("DrawNLI")};
    // The apostrophe in front makes a spreadsheet take the name for text. The field is quoted
    // because it contains quotation marks, and these are doubled. Lines end in CR LF, and ë is
    // written in UTF-8 as the bytes c3 ab.
    QCOMPARE(
        crv415::FormatGradesCsv(routines, students),
        QByteArray(
            "student,DrawNLI,total,status\r\n\"'=HYPERLINK(\"\"x\"\")\",0.00,0.00,no module\r\n"
            "a#b %c,0.00,0.00,no module\r\nZo\xc3\xab,0.00,0.00,no module\r\n"));
    const QByteArray page = crv415::FormatClassPage({}, routines, students);
    // In a link # would start a fragment and % an escape, so they become %23 and %25, and the
    // spaces become %20. In the page's text the first name appears without the apostrophe, which
    // belongs to the CSV alone.
    QVERIFY(page.contains("href=\"a%23b%20%25c/index.html\""));
    QVERIFY(page.contains("=HYPERLINK(&quot;x&quot;)"));
    // Each name has to become one folder directly below the output folder: ".." would be the
    // folder above and a slash would open a level below.
    QCOMPARE(crv415::StudentFolderName(QStringLiteral("..")), QStringLiteral("_.."));
    QCOMPARE(crv415::StudentFolderName(QStringLiteral("a/b")), QStringLiteral("a_b"));
}

// What failed inside the box was refused when it is there outside: a file to read, the folder
// of a file to write. Each path is judged once, and no more than the most a check examines.
void TestHeadless::refusedOpensAreJudgedOutsideTheBox() {
    QTemporaryDir folder;
    const QString present = folder.filePath(QStringLiteral("present.txt"));
    // Opening the file for writing is what creates it. The temporary QFile closes it again at the
    // end of the statement.
    QVERIFY(QFile(present).open(QIODevice::WriteOnly));
    const QString absent = folder.filePath(QStringLiteral("absent.txt"));
    const QString noFolder = folder.filePath(QStringLiteral("no-folder/file.txt"));
    crv415::FailedOpens failed;
    const auto add = [&failed](const QString &path, bool writing) {
        failed.paths.append(path);
        failed.writing.append(writing);
        failed.errors.append(ENOENT);
    };
    // Six failed opens, of which two are refusals. The present file could have been read outside,
    // and the absent one could have been written, since its folder exists. Reading the absent file
    // or writing into a folder that is not there would have failed outside too. The relative path
    // is not counted as a refusal, and the last entry repeats the first.
    add(present, false);
    add(absent, false);
    add(absent, true);
    add(noFolder, true);
    add(QStringLiteral("present.txt"), false);
    add(present, false);
    // Opens that were counted but not recorded by path. They cannot be judged and go straight into
    // the number of those not examined.
    failed.more = 2;
    crv415::RefusedOpens refused;
    refused.Add(failed);
    const std::vector<crv415::RefusedOpen> expected{{present, false}, {absent, true}};
    QVERIFY(refused.Refused() == expected);
    QCOMPARE(refused.NotExamined(), uint64_t(2));

    crv415::FailedOpens many;
    // Fills a whole round of the most that is examined. Six places are taken by the opens above,
    // the repeated one included, so six of these are left over: 2 + 6 = 8 not examined. They all
    // name one path for writing, which adds a single refusal to the two from before.
    for (int number = 0; number < crv415::RefusedOpens::kMostExamined; ++number) {
        many.paths.append(present);
        many.writing.append(true);
        many.errors.append(EROFS);
    }
    refused.Add(many);
    QCOMPARE(refused.NotExamined(), uint64_t(2 + 6));
    QCOMPARE(refused.Refused().size(), size_t(3));

    const QString home = QDir::homePath();
    QCOMPARE(crv415::DescribeRefusedOpen({home + QStringLiteral("/.ssh/id_ed25519"), false}),
             QStringLiteral("tried to open ~/.ssh/id_ed25519: refused"));
    // This path begins with the same letters as the home folder but lies beside it, so it is shown
    // in full. Shortening has to stop at a slash.
    QCOMPARE(crv415::DescribeRefusedOpen({home + QStringLiteral("x/PWNED"), true}),
             QStringLiteral("tried to write %1x/PWNED: refused").arg(home));
    // The line feed becomes a question mark. Otherwise a module could choose a file name that puts
    // a line of its own, such as a good verdict, into the report.
    QCOMPARE(crv415::DescribeRefusedOpen({QStringLiteral("/etc/a\nDrawNLI matches"), false}),
             QStringLiteral("tried to open /etc/a?DrawNLI matches: refused"));
}

// A student's page lists what the sandbox refused the module, as the report says it; a page
// whose report holds nothing refused has no such list.
void TestHeadless::studentPageListsWhatWasRefused() {
    crv415::StudentGrade student;
    student.name = QStringLiteral("s26");
    student.status = QStringLiteral("graded");
    // The second text contains a tag, because a file's name comes from the module and must not
    // become markup in the page.
    const QJsonArray refused{
        QJsonObject{
            {QStringLiteral("text"), QStringLiteral("tried to open ~/.ssh/id_ed25519: refused")}},
        QJsonObject{{QStringLiteral("text"), QStringLiteral("tried to write ~/<b>.txt: refused")}}};
    student.check = QJsonObject{
        {QStringLiteral("sandbox"), QJsonObject{{QStringLiteral("refused"), refused},
                                                {QStringLiteral("opensNotExamined"), 3}}}};
    const QByteArray page = crv415::FormatStudentPage({}, {}, student, {});
    QVERIFY2(page.contains("<li>tried to open ~/.ssh/id_ed25519: refused</li>\n"
                           "<li>tried to write ~/&lt;b&gt;.txt: refused</li>\n"
                           "<li>and 3 more failed open(s), not examined</li>\n"),
             page.constData());
    // The same student with nothing refused and nothing left unexamined. The element with the id
    // "refused" has to be missing altogether instead of standing there empty.
    student.check = QJsonObject{
        {QStringLiteral("sandbox"), QJsonObject{{QStringLiteral("refused"), QJsonArray()},
                                                {QStringLiteral("opensNotExamined"), 0}}}};
    QVERIFY(!crv415::FormatStudentPage({}, {}, student, {}).contains("id=\"refused\""));
}

// One command grades a class: a row per student in the gradebook, a page for each with the
// failing scenes drawn and as session files, and what the grades were given with.
void TestHeadless::gradeWritesTheClass() {
    QTemporaryDir folder;
    // The submissions come in different shapes: a folder with the module further down in build,
    // folders with the module in them, a single file, and a path that does not exist.
    const QString alice = folder.filePath(QStringLiteral("submissions/alice"));
    QVERIFY(QDir().mkpath(alice + QStringLiteral("/build")));
    QVERIFY(QFile::copy(FixtureModule(QStringLiteral("faults")),
                        alice + QStringLiteral("/build/usercode.so")));
    // The student's name is taken from the file's name without its suffix. The comma and the
    // spaces in it test the quoting in the gradebook and the links.
    const QString copy = folder.filePath(QStringLiteral("submissions/bob, the reference.so"));
    QVERIFY(QFile::copy(kReference, copy));
    const QString out = folder.filePath(QStringLiteral("out"));
    const QStringList submissions{alice,
                                  QFileInfo(FixtureModule(QStringLiteral("spline_only"))).path(),
                                  QFileInfo(FixtureModule(QStringLiteral("exit_in_nli"))).path(),
                                  QFileInfo(FixtureModule(QStringLiteral("crash_at_load"))).path(),
                                  copy,
                                  folder.filePath(QStringLiteral("submissions/nobody"))};
    const Run grade =
        Program(QStringList{QStringLiteral("grade"), QStringLiteral("--reference"), kReference,
                            QStringLiteral("-o"), out, QStringLiteral("-j"), QStringLiteral("3"),
                            QStringLiteral("--weight"), QStringLiteral("DrawNLI=2")} +
                submissions);
    // Exit code 0 means that the class was graded. Modules that differ, crash or are missing are
    // results and not failures of the command.
    QCOMPARE(grade.exitCode, 0);
    const QStringList rows = Csv(out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The heading and one row for each of the six submissions. Up to three are graded at a time
    // because of -j 3, yet the rows keep the order of the command line.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[0],
             QStringLiteral("student,DrawNLI,DrawBB,DrawMidpoint,DrawPolynomial,DrawSpline,"
                            "DrawBSpline,total,status"));
    QVERIFY2(rows[1].startsWith(QStringLiteral("alice,")) &&
                 rows[1].endsWith(QStringLiteral(",graded")),
             qPrintable(rows[1]));
    QVERIFY(rows[2].startsWith(QStringLiteral("spline_only,0.00,0.00,0.00,0.00,")));
    QVERIFY(rows[3].startsWith(QStringLiteral("exit_in_nli,0.00,")));
    QCOMPARE(rows[4],
             QStringLiteral("crash_at_load,0.00,0.00,0.00,0.00,0.00,0.00,0.00,not loaded"));
    // DrawNLI has weight 2 and the five others weight 1, so a module that matches throughout gets
    // 7.00.
    QCOMPARE(rows[5],
             QStringLiteral("\"bob, the reference\",2.00,1.00,1.00,1.00,1.00,1.00,7.00,graded"));
    QCOMPARE(rows[6], QStringLiteral("nobody,0.00,0.00,0.00,0.00,0.00,0.00,0.00,no module"));

    QFile metaFile(QDir(out).filePath(QStringLiteral("grades-meta.json")));
    QVERIFY(metaFile.open(QIODevice::ReadOnly));
    const QJsonObject meta = QJsonDocument::fromJson(metaFile.readAll()).object();
    QFile reference(kReference);
    QVERIFY(reference.open(QIODevice::ReadOnly));
    // The hash of the reference's content tells later which reference the grades were given with,
    // even if the file has moved since.
    QCOMPARE(
        meta[QStringLiteral("reference")][QStringLiteral("sha256")].toString(),
        QString::fromLatin1(
            QCryptographicHash::hash(reference.readAll(), QCryptographicHash::Sha256).toHex()));
    QCOMPARE(meta[QStringLiteral("sceneSetVersion")].toInt(), 2);
    QCOMPARE(meta[QStringLiteral("weights")][QStringLiteral("DrawNLI")].toDouble(), 2.0);
    QCOMPARE(meta[QStringLiteral("tolerances")][QStringLiteral("DrawBB")].toDouble(), 1.0);

    VerifyLinks(QDir(out).filePath(QStringLiteral("index.html")));
    for (const char *name :
         {"alice", "spline_only", "crash_at_load", "bob, the reference", "nobody"}) {
        VerifyLinks(QDir(out).filePath(QString::fromUtf8(name) + QStringLiteral("/index.html")));
    }
    // A picture and a session file for each routine that does not match, none for one that does.
    const QStringList alicesLinks = Links(QDir(out).filePath(QStringLiteral("alice/index.html")));
    QVERIFY(alicesLinks.contains(QStringLiteral("DrawNLI.png")));
    QVERIFY(alicesLinks.contains(QStringLiteral("DrawNLI.crv415")));
    QVERIFY(!Links(QDir(out).filePath(QStringLiteral("bob, the reference/index.html")))
                 .contains(QStringLiteral("DrawNLI.png")));
    // ReadSessionFile returns either the session or something else, so the kind has to be checked
    // before std::get, which would throw otherwise.
    const auto scene =
        crv415::ReadSessionFile(QDir(out).filePath(QStringLiteral("alice/DrawNLI.crv415")));
    QVERIFY(std::holds_alternative<crv415::SessionState>(scene));
    QCOMPARE(std::get<crv415::SessionState>(scene).algorithm, QStringLiteral("DrawNLI"));
    // With the comparison switched on in the saved session, opening the file shows the student's
    // curve next to the reference's without another step.
    QVERIFY(std::get<crv415::SessionState>(scene).compareWithReference);
    QImage picture(QDir(out).filePath(QStringLiteral("alice/DrawNLI.png")));
    QCOMPARE(picture.size(), QSize(800, 556));

    QFile all(QDir(out).filePath(QStringLiteral("report.json")));
    QVERIFY(all.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(all.readAll()).object();
    QCOMPARE(report[QStringLiteral("format")].toString(), QStringLiteral("crv415-grade"));
    const QJsonArray students = report[QStringLiteral("students")].toArray();
    QCOMPARE(students.size(), 6);
    // The fourth submission crashed while loading: its own check ended with 2, and this is kept in
    // the joint report although the command ended with 0.
    QCOMPARE(students[3][QStringLiteral("check")][QStringLiteral("exitCode")].toInt(), 2);
}

// Halves of a class graded apart join into one folder; halves graded differently do not.
void TestHeadless::gradeFoldersMerge() {
    QTemporaryDir folder;
    // Grades one submission into a folder of its own and returns the exit code. Folders a and b
    // are graded alike, while c uses another weight, so that one pair can be merged and the other
    // cannot.
    const auto gradeInto = [&](const QString &name, const QString &submission,
                               const QString &weight) {
        return Program({QStringLiteral("grade"), QStringLiteral("--reference"), kReference,
                        QStringLiteral("-o"), folder.filePath(name), QStringLiteral("--weight"),
                        weight, QStringLiteral("--scenes"), QStringLiteral("ordinary"),
                        QFileInfo(FixtureModule(submission)).path()})
            .exitCode;
    };
    QCOMPARE(
        gradeInto(QStringLiteral("a"), QStringLiteral("spline_only"), QStringLiteral("DrawBB=3")),
        0);
    QCOMPARE(
        gradeInto(QStringLiteral("b"), QStringLiteral("exit_in_nli"), QStringLiteral("DrawBB=3")),
        0);
    QCOMPARE(
        gradeInto(QStringLiteral("c"), QStringLiteral("thread_in_nli"), QStringLiteral("DrawBB=2")),
        0);
    const QString joined = folder.filePath(QStringLiteral("joined"));
    const Run merge =
        Program({QStringLiteral("grade"), QStringLiteral("--merge"), QStringLiteral("-o"), joined,
                 folder.filePath(QStringLiteral("a")), folder.filePath(QStringLiteral("b"))});
    QCOMPARE(merge.exitCode, 0);
    const QStringList rows = Csv(joined).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    // The row from the second folder comes first, so the joined gradebook does not simply string
    // the folders together in the order given.
    QVERIFY(rows[1].startsWith(QStringLiteral("exit_in_nli,")));
    QVERIFY(rows[2].startsWith(QStringLiteral("spline_only,")));
    VerifyLinks(QDir(joined).filePath(QStringLiteral("index.html")));
    VerifyLinks(QDir(joined).filePath(QStringLiteral("spline_only/index.html")));

    const Run different =
        Program({QStringLiteral("grade"), QStringLiteral("--merge"), QStringLiteral("-o"),
                 folder.filePath(QStringLiteral("wrong")), folder.filePath(QStringLiteral("a")),
                 folder.filePath(QStringLiteral("c"))});
    // Folder c was graded with weight 2 for DrawBB and folder a with 3. Points given by different
    // rules cannot stand in one gradebook, so the merge is refused.
    QCOMPARE(different.exitCode, 2);
    QVERIFY2(different.err.contains("was graded with another reference"),
             different.err.constData());
    // The same folder twice would bring the same student twice, and this is refused as well.
    const Run twice =
        Program({QStringLiteral("grade"), QStringLiteral("--merge"), QStringLiteral("-o"),
                 folder.filePath(QStringLiteral("twice")), folder.filePath(QStringLiteral("a")),
                 folder.filePath(QStringLiteral("a"))});
    QCOMPARE(twice.exitCode, 2);

    // A student's name in a report that would lead out of the folder stays inside it.
    QFile report(folder.filePath(QStringLiteral("b/report.json")));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QByteArray text = report.readAll();
    report.close();
    // Makes sure that the replacement below finds something to replace. If the report were written
    // differently, the test would otherwise merge an unchanged file and prove nothing.
    QVERIFY(text.contains("\"exit_in_nli\""));
    text.replace("\"exit_in_nli\"", "\"../escaped\"");
    QVERIFY(report.open(QIODevice::WriteOnly | QIODevice::Truncate) && report.write(text) > 0);
    report.close();
    const Run escaping =
        Program({QStringLiteral("grade"), QStringLiteral("--merge"), QStringLiteral("-o"),
                 folder.filePath(QStringLiteral("escaping")), folder.filePath(QStringLiteral("a")),
                 folder.filePath(QStringLiteral("b"))});
    QCOMPARE(escaping.exitCode, 0);
    // Taken as it is, the name would lead from the folder escaping to a folder escaped beside it.
    // The gradebook shows what became of it: the slash turned into an underscore and another was
    // put in front, giving "_.._escaped".
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("escaped"))));
    QVERIFY(Csv(folder.filePath(QStringLiteral("escaping")))
                .contains(QStringLiteral("\n_.._escaped,")));
}

// A routine that faults in every scene says so once, then how many more times.
void TestHeadless::checkCollapsesRepeatedLines() {
    const Run check = Program({QStringLiteral("check"), QStringLiteral("--module"),
                               FixtureModule(QStringLiteral("faulty_nli"))});
    QCOMPARE(check.exitCode, 1);
    // The line goes on with the place in the module.
    const QByteArray start("crv415: DrawNLI stopped: segmentation fault at address 0x0");
    const qsizetype from = check.err.indexOf(start);
    QVERIFY2(from >= 0, check.err.constData());
    // Takes the whole line including its line feed. The text after the address is not known in
    // advance, but the repeats have to agree in it to be collapsed.
    const QByteArray line = check.err.mid(from, check.err.indexOf('\n', from) + 1 - from);
    QCOMPARE(check.err.count(line), qsizetype(1));
    // The count has to follow directly after the line it belongs to.
    QVERIFY2(check.err.contains(line + "... "), check.err.constData());
    QVERIFY2(check.err.contains(" more times\n"), check.err.constData());
}

void TestHeadless::checkHintsAtMisspeltExports() {
    const QString module = FixtureModule(QStringLiteral("wrong_case"));
    const QString hint = QStringLiteral("usercode.so exports DrawBb: did you mean DrawBB?");
    const Run json = Program(
        {QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--module"), module});
    const QJsonArray hints =
        QJsonDocument::fromJson(json.out)[QStringLiteral("exportHints")].toArray();
    // Seven hints, one more than the report has routines.
    QCOMPARE(hints.size(), 7);
    QVERIFY(hints.contains(hint));
    const Run table = Program({QStringLiteral("check"), QStringLiteral("--module"), module});
    // The same wording appears in the report and in the table, where it ends its line.
    QVERIFY2(table.out.contains(hint.toUtf8() + '\n'), table.out.constData());
}

void TestHeadless::reportsThatCannotBeWritten() {
    // /dev/full can be opened, but writing to it fails for want of space. Output is often
    // buffered, so the failure may show up only when the buffer is written out at the end. These
    // commands have to look at that result before they report success.
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"--version"},
                                         QStringList{"check", "--json", "--module", kReference}}) {
        const Run full = Program(
            arguments, {QStringLiteral("/dev/full"), false, QStringLiteral("xcb"), QString()});
        // Any code but 0 will do here, since the three commands have different codes for their
        // failures.
        QVERIFY2(full.exitCode != 0, qPrintable(arguments.join(u' ')));
        QVERIFY2(full.err.contains("No space left on device"), full.err.constData());
    }
}

// Supplies the main function with the application object that the tests with a real window need.
// The include below brings in the code moc generates for this file, which is necessary because the
// class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(TestHeadless)
#include "tst_headless.moc"
