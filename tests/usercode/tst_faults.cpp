// A module that faults or hangs costs the user nothing: the call is abandoned, one box says
// what happened, the routine waits until an algorithm is chosen again, and the session is as
// it was. A fault of the program's own still ends it.
#include "debugoutput/tfrmdebugmain.h"
#include "faults.h"
#include "testsupport.h"
#include "usercode/faulttext.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"
#include "usercode/moduleprocess.h"

#include "debugoutput/debugmessageview.h"
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <fenv.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <limits>
#include <optional>
#include <thread>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;
using crv415::test::ModuleRecord;

namespace {

// Long enough that a stack overflow, which first grows the stack to its limit, ends in a fault
// on a loaded machine.
constexpr double kTimeout = 1;
const QString kPath = FixtureModule(QStringLiteral("faults"));
const QList<QPoint> kPoints{{300, 300}, {400, 150}, {500, 300}};

FaultPlan *FreshPlan(const QString &path = kPath) {
    FaultPlan *plan = ModuleRecord<FaultPlan>(path, FAULT_PLAN_EXPORT);
    *plan = FaultPlan{FAULT_DRAW,
                      {FAULT_DRAW, FAULT_DRAW, FAULT_DRAW, FAULT_DRAW, FAULT_DRAW, FAULT_DRAW},
                      {0, 0, 0, 0, 0, 0}};
    return plan;
}

QByteArray Bytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    return file.readAll();
}

// Rewrites the file in place, as a build does.
bool Overwrite(const QString &path, const QString &fixture) {
    const QByteArray bytes = Bytes(FixtureModule(fixture));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

int CountColour(const QImage &image, QRgb colour, const QRect &area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// While it lives, the calling thread shares one processor with three threads that compute
// without pause, and gets at most a quarter of it: a busy machine in small.
class Starvation {
public:
    Starvation() {
        sched_getaffinity(0, sizeof before_, &before_);
        int first = 0;
        while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &before_)) {
            ++first;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        sched_setaffinity(0, sizeof one, &one);
        // Each starts on the calling thread's one processor, as a new thread does.
        for (std::thread &rival : rivals_) {
            rival = std::thread([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~Starvation() {
        stop_ = true;
        for (std::thread &rival : rivals_) {
            rival.join();
        }
        sched_setaffinity(0, sizeof before_, &before_);
    }
    Starvation(const Starvation &) = delete;
    Starvation &operator=(const Starvation &) = delete;

private:
    cpu_set_t before_{};
    std::atomic<bool> stop_ = false;
    std::array<std::thread, 3> rivals_;
};

// The band under the menu bar where the notice of a stopped routine is written.
const QRect kNoticeBand(208, 8, 500, 30);
// Where the fixture's polyline runs, away from the notice.
const QRect kCurveArea(290, 140, 220, 170);

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawingFaultIsContained_data();
    void drawingFaultIsContained();
    void faultedCallsDrawingStaysInView();
    void sessionSurvivesAFault();
    void faultEndsADrag();
    void faultLineReachesDebugOutput();
    void faultInUserInitLetsStartUpGoOn();
    void moduleWhoseProcessEndedStartsOver();
    void longCallLeavesTheWindowAnswering();
    void moduleMemoryIsWatched();
    void windowsProcessStaysItsOwn_data();
    void windowsProcessStaysItsOwn();
    void moduleThatCannotStartStaysStopped();
    void threadCrashBetweenCallsIsALine();
    void faultWhileLoadingIsContained_data();
    void faultWhileLoadingIsContained();
    void reloadGoesOnThroughFaultsInLoadingAndUnloading();
    void timeLimitCountsProcessorTime_data();
    void timeLimitCountsProcessorTime();
    void timeoutTheGuardCannotKeepIsRefused_data();
    void timeoutTheGuardCannotKeepIsRefused();
    void hostFaultStillEndsTheProgram_data();
    void hostFaultStillEndsTheProgram();
};

void TestFaults::initTestCase() {
    crv415::SetModuleTimeout(kTimeout);
}

void TestFaults::drawingFaultIsContained_data() {
    QTest::addColumn<QString>("module");
    // What UserInit does first: the signal state a module may change.
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("routine");
    QTest::addColumn<QString>("box");
    const auto row = [](const char *name, const char *module, int setup, int action, int routine,
                        const QByteArray &box) {
        QTest::newRow(name) << QString::fromLatin1(module) << setup << action << routine
                            << QString::fromLatin1(box);
    };
    // Where the fixture's code faulted, from its debug information.
    const auto at = [](const char *function) {
        return ", at " + QByteArray(function) + "\\+0x[0-9a-f]+ \\(faults\\.c:[0-9]+\\)$";
    };
    const QByteArray nullWrite =
        "^DrawNLI stopped: segmentation fault at address 0x0" + at("NullWrite");
    // The overflow strikes in whichever function the deepest call entered: the recursion, the
    // module's function it asks for its plan, or the library behind that, which has no place
    // to name.
    const QByteArray overflow =
        "^DrawBSpline stopped: stack overflow \\(a recursion that never ends\\?\\)"
        "(, at (Recurse|Fault_Plan)\\+0x[0-9a-f]+ \\(faults\\.c:[0-9]+\\))?$";
    const QByteArray loop = "^DrawNLI did not return within 1 s" + at("Act");

    row("NULL write", "faults", FAULT_DRAW, FAULT_NULL_WRITE, 0, nullWrite);
    row("division by zero", "faults", FAULT_DRAW, FAULT_DIVIDE_BY_ZERO, 1,
        "^DrawBB stopped: integer division by zero" + at("Act"));
    row("__builtin_trap", "faults", FAULT_DRAW, FAULT_TRAP, 2,
        "^DrawMidpoint stopped: illegal instruction at address 0x[0-9a-f]+" + at("Act"));
    row("abort()", "faults", FAULT_DRAW, FAULT_ABORT, 3,
        "^DrawPolynomial stopped: abort\\(\\) was called \\(an assert that failed\\?\\)$");
    row("assert() that fails", "faults", FAULT_DRAW, FAULT_ASSERT, 3,
        "^DrawPolynomial stopped: assertion `sink == 12345' failed, at Act "
        "\\(faults\\.c:[0-9]+\\)$");
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's copy of the points faults on its own records of the memory, past them.
    row("bad pointer handed to DrawPolyline", "faults", FAULT_DRAW, FAULT_BAD_POLYLINE, 4,
        "^DrawSpline stopped: DrawPolyline read past the end of the points it was given$");
#else
    row("bad pointer handed to DrawPolyline", "faults", FAULT_DRAW, FAULT_BAD_POLYLINE, 4,
        "^DrawSpline stopped: in DrawPolyline: segmentation fault at address 0x1[0-9a-f]$");
#endif
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer stops the program at the host's first read past the array, as it
    // should; the guard sees the fault only where nothing watches the reads.
    row("DrawPolyline count past the end of its points", "faults", FAULT_DRAW,
        FAULT_HUGE_POLYLINE_COUNT, 1,
        "^DrawBB stopped: DrawPolyline read past the end of the points it was given$");
#endif
    row("stack overflow", "faults", FAULT_DRAW, FAULT_STACK_OVERFLOW, 5, overflow);
    row("endless loop", "faults", FAULT_DRAW, FAULT_ENDLESS_LOOP, 0, loop);
    row("endless loop of service calls", "faults", FAULT_DRAW, FAULT_ENDLESS_SERVICE_CALLS, 4,
        "^DrawSpline did not return within 1 s$");
    row("one DrawPolyline longer than the limit", "faults", FAULT_DRAW, FAULT_LONG_POLYLINE, 3,
        "^DrawPolynomial did not return within 1 s$");
    row("exit(3)", "faults", FAULT_DRAW, FAULT_EXIT, 0, "^DrawNLI called exit\\(3\\)$");
    row("_Exit(4)", "faults", FAULT_DRAW, FAULT_CAPITAL_EXIT, 1, "^DrawBB called _Exit\\(4\\)$");
    row("quick_exit(5)", "faults", FAULT_DRAW, FAULT_QUICK_EXIT, 2,
        "^DrawMidpoint called quick_exit\\(5\\)$");

    // Mistakes that end the module's process; the module is started again. Under
    // AddressSanitizer the program's allocator is the sanitizer's, which neither runs the C
    // library's malloc debugging nor checks a block at free().
    const QByteArray restarted = "\\. The module is started again: its own variables start over$";
#if !defined(__SANITIZE_ADDRESS__)
    row("heap overflow of four ints", "faults", FAULT_DRAW, FAULT_HEAP_OVERFLOW, 1,
        "^DrawBB damaged the memory it allocated \\(free\\(\\): [^)]+\\) and its process ended" +
            restarted);
    row("heap overflow of 10,000 ints", "faults", FAULT_DRAW, FAULT_LARGE_HEAP_OVERFLOW, 1,
        "^DrawBB (damaged the memory it allocated \\(.*\\) and its process ended" + restarted +
            "|stopped: segmentation fault.*)");
    row("double free", "faults", FAULT_DRAW, FAULT_DOUBLE_FREE, 2,
        "^DrawMidpoint damaged the memory it allocated \\(free\\(\\): [^)]+\\) and its process "
        "ended" +
            restarted);
    row("a wild write over the heap", "faults", FAULT_DRAW, FAULT_WILD_WRITE, 3,
        "^DrawPolynomial damaged the memory it allocated \\(.+\\) and its process ended" +
            restarted);
#endif
    row("a thread's NULL write", "faults", FAULT_DRAW, FAULT_THREAD_NULL_WRITE, 4,
        "^a thread of the module crashed while DrawSpline ran: segmentation fault at address "
        "0x0" +
            at("NullWrite").chopped(1) + restarted);
    row("killed from outside", "faults", FAULT_DRAW, FAULT_KILLED, 5,
        "^DrawBSpline was stopped from outside \\(signal 9\\) and its process ended" + restarted);

    row("C++: std::vector::at out of range", "faults_cxx", FAULT_DRAW, FAULT_THROW_OUT_OF_RANGE, 1,
        "^DrawBB stopped: exception std::out_of_range: vector::_M_range_check: .*5.*3");
    row("C++: throw 42", "faults_cxx", FAULT_DRAW, FAULT_THROW_INT, 2,
        "^DrawMidpoint stopped: exception of type int$");
    row("C++: NULL write", "faults_cxx", FAULT_DRAW, FAULT_NULL_WRITE, 0,
        "^DrawNLI stopped: segmentation fault at address 0x0" + at("NullWrite\\(\\)"));

    // Whatever UserInit did to the signal state, the guard holds in the calls after it.
    row("SIGUSR2 blocked, then an endless loop", "faults", FAULT_BLOCK_SIGUSR2, FAULT_ENDLESS_LOOP,
        0, loop);
    row("all signals blocked, then an endless loop", "faults", FAULT_BLOCK_ALL_SIGNALS,
        FAULT_ENDLESS_LOOP, 0, loop);
    row("all signals blocked, then a NULL write", "faults", FAULT_BLOCK_ALL_SIGNALS,
        FAULT_NULL_WRITE, 0, nullWrite);
    row("SIGSEGV set to its default action, then a NULL write", "faults", FAULT_SIGSEGV_DEFAULT,
        FAULT_NULL_WRITE, 0, nullWrite);
    row("signal(SIGSEGV, SIG_DFL), then a NULL write", "faults", FAULT_SIGNAL_DEFAULT,
        FAULT_NULL_WRITE, 0, nullWrite);
    row("a SIGSEGV handler of its own, then a NULL write", "faults", FAULT_OWN_SIGSEGV_HANDLER,
        FAULT_NULL_WRITE, 0, nullWrite);
    row("alternate signal stack disabled, then a stack overflow", "faults",
        FAULT_DISABLE_ALTERNATE_STACK, FAULT_STACK_OVERFLOW, 5, overflow);
}

void TestFaults::drawingFaultIsContained() {
    QFETCH(QString, module);
    QFETCH(int, setup);
    QFETCH(int, action);
    QFETCH(int, routine);
    QFETCH(QString, box);
    const QString path = FixtureModule(module);
    FaultPlan *plan = FreshPlan(path);
    plan->userInit = setup;
    MainWindowFixture w(path);
    QVERIFY(w.capture.messages.isEmpty());
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    w->Algorithms().Items()[routine]->trigger();
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);

    plan->routines[routine] = action;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QVERIFY2(QRegularExpression(box).match(w.capture.messages[0]).hasMatch(),
             qPrintable(w.capture.messages[0]));
    QCOMPARE(w->Host().Suspension(), w.capture.messages[0]);

    // Suspended: repaints draw the points and the notice, call nothing, and show no more boxes.
    const int calls = plan->calls[routine];
    const QImage suspended = w.grabSurface();
    w.surface()->repaint();
    QTest::qWait(50);
    QCOMPARE(plan->calls[routine], calls);
    QCOMPARE(w.capture.messages.size(), 1);
    QCOMPARE(w->Points().GetPointCount(), kPoints.size());
    for (const QPoint &point : kPoints) {
        QCOMPARE(suspended.pixel(point), crv415::test::kBlack);
    }
    QCOMPARE(CountColour(suspended, crv415::test::kRed, kCurveArea), 0);
    QVERIFY(CountColour(suspended, crv415::test::kBlack, kNoticeBand) > 20);

    // Choosing an algorithm again runs the routine again.
    plan->routines[routine] = FAULT_DRAW;
    w->Algorithms().Items()[routine]->trigger();
    QVERIFY(w->Host().Suspension().isEmpty());
    const QImage rearmed = w.grabSurface();
    QCOMPARE(plan->calls[routine], calls + 1);
    QVERIFY(CountColour(rearmed, crv415::test::kRed, kCurveArea) > 0);
    QCOMPARE(CountColour(rearmed, crv415::test::kBlack, kNoticeBand), 0);
}

// What the routine drew before its fault stays in the picture while it is suspended, so that
// the student sees how far it got; the routine itself is not called again.
void TestFaults::faultedCallsDrawingStaysInView() {
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    w->Algorithms().Items()[1]->trigger();
    plan->routines[1] = FAULT_DRAW_THEN_NULL_WRITE;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QVERIFY2(w.capture.messages[0].startsWith(
                 QStringLiteral("DrawBB stopped: segmentation fault at address 0x0")),
             qPrintable(w.capture.messages[0]));
    const int calls = plan->calls[1];
    for (int repaint = 0; repaint < 2; ++repaint) {
        const QImage suspended = w.grabSurface();
        QVERIFY(CountColour(suspended, crv415::test::kRed, kCurveArea) > 0);
        QVERIFY(CountColour(suspended, crv415::test::kBlack, kNoticeBand) > 20);
    }
    QCOMPARE(plan->calls[1], calls);
    QCOMPARE(w.capture.messages.size(), 1);
}

// The points, knots, parameters, palette and every Debug Output line outlive the fault, the
// line printed just before it included.
void TestFaults::sessionSurvivesAFault() {
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    TfrmDebugMain debugWindow;
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    w->Algorithms().Items()[5]->trigger();
    w.controls.knots.editKnot->setText(QStringLiteral("0 0 0 1 2 3 3 3"));
    w->Knots().btnSetKnotsClick();
    const std::vector<int32_t> knots = w->Knots().knots;
    w.controls.parameters.sliderTCount->setValue(42);
    w.controls.parameters.sliderDegree->setValue(2);
    crv415::HostServices.SetPaletteColor(10, 20, 30, 7);
    const int linesBefore = debugWindow.messageCount;

    plan->routines[5] = FAULT_PRINT_THEN_NULL_WRITE;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QVERIFY(w.capture.messages[0].startsWith(
        QStringLiteral("DrawBSpline stopped: segmentation fault at address 0x0, at NullWrite+")));

    QCOMPARE(w->Points().GetPointCount(), kPoints.size());
    QCOMPARE(w->Knots().knots, knots);
    QCOMPARE(w.controls.knots.editKnot->text(), QStringLiteral("0 0 0 1 2 3 3 3"));
    QCOMPARE(w->Parameters().GetTCount(), 42);
    QCOMPARE(w->Parameters().GetDegree(), 2);
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    w->Canvas().palette.GetPaletteColor(red, green, blue, 7);
    QCOMPARE((QList<int>{red, green, blue}), (QList<int>{10, 20, 30}));
    QCOMPARE(debugWindow.messageCount, linesBefore + 1);
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(QStringLiteral("about to fault")));
}

// The box after a fault takes the mouse: the dragged point stays where the fault found it,
// and neither a later move nor the release moves it or adds a point.
void TestFaults::faultEndsADrag() {
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    w->Algorithms().Items()[5]->trigger();
    const QPoint grabbed = kPoints.front();
    w.press(grabbed);
    QVERIFY(w->Points().IsDragging());
    plan->routines[5] = FAULT_NULL_WRITE;
    w.move(grabbed + QPoint(30, 0));
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QVERIFY(!w->Points().IsDragging());
    const std::vector<TPoint> after = w->Points().points;
    w.move(grabbed + QPoint(90, 40));
    w.release(grabbed + QPoint(90, 40));
    QCOMPARE(w->Points().points, after);
}

// As the window program sets it up: the fault's line goes to Debug Output, once.
void TestFaults::faultLineReachesDebugOutput() {
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    TfrmDebugMain debugWindow;
    w->Host().ReportFaultsTo(PostDebugMessage);
    w->Algorithms().Items()[5]->trigger();
    const int linesBefore = debugWindow.messageCount;
    plan->routines[5] = FAULT_NULL_WRITE;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QCOMPARE(debugWindow.messageCount, linesBefore + 1);
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(
        QStringLiteral("DrawBSpline stopped: segmentation fault at address 0x0")));
}

void TestFaults::faultInUserInitLetsStartUpGoOn() {
    FaultPlan *plan = FreshPlan();
    plan->userInit = FAULT_NULL_WRITE;
    MainWindowFixture w(kPath);
    QCOMPARE(w.capture.messages.size(), 1);
    QVERIFY(w.capture.messages[0].startsWith(
        QStringLiteral("UserInit stopped: segmentation fault at address 0x0, at NullWrite+")));
    QCOMPARE(w->Algorithms().Items().size(), 6);
    QCOMPARE(w->Host().ChosenRoutine(), std::optional<size_t>(0));
    QVERIFY(w->Host().Suspension().isEmpty());
    w.click(kPoints[0]);
    QCOMPARE(w->Points().GetPointCount(), 1);
    const int calls = plan->calls[0];
    w.surface()->repaint();
    QCOMPARE(plan->calls[0], calls + 1);
}

// What the module changed through the services goes back to its start value, UserInit runs
// again in the new process, and the routine that ended the process stays suspended.
void TestFaults::moduleWhoseProcessEndedStartsOver() {
    const QString path = FixtureModule(QStringLiteral("all"));
    FixtureRecord *record = crv415::test::FixtureRecordOf(path);
    MainWindowFixture w(path);
    TfrmDebugMain debugWindow;
    QCOMPARE(record->userInitCalls, 1);
    record->steps[0] = {FIXTURE_PALETTE, {0, 255, 0, 2}};
    record->stepCount = 1;
    w.surface()->repaint();
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(2), 0x0000FF00u);

    record->steps[0] = {FIXTURE_END_PROCESS, {}};
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QCOMPARE(w.capture.messages, QStringList{QStringLiteral(
                                     "DrawNLI was stopped from outside (signal 9) and its process "
                                     "ended. The module is started again: its own variables "
                                     "start over")});
    QTRY_COMPARE(record->userInitCalls, 2);
    QCOMPARE(w->Canvas().palette.GetPaletteEntry(2), 0x000000FFu);
    QVERIFY2(debugWindow.mmoMessages->toPlainText().contains(
                 QStringLiteral("Started usercode.so again in a new process (6 routines)")),
             qPrintable(debugWindow.mmoMessages->toPlainText()));
    QCOMPARE(w->Host().Suspension(), w.capture.messages[0]);
    const int calls = record->drawCalls[0];
    w.surface()->repaint();
    QCOMPARE(record->drawCalls[0], calls);

    record->stepCount = 0;
    w->Algorithms().Items()[0]->trigger();
    w.surface()->repaint();
    QCOMPARE(record->drawCalls[0], calls + 1);
    QCOMPARE(w.capture.messages.size(), 1);
}

// A call that runs on past the window's patience: the window shows the last picture with a
// notice, and takes a click, before the call returns; then it calls the routine again for
// the session the click changed, and shows that picture.
void TestFaults::longCallLeavesTheWindowAnswering() {
    QVERIFY(crv415::SetModuleTimeout(5 * FAULT_SLEEP_MILLISECONDS / 1000.0));
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);
    const int calls = plan->calls[0];
    plan->routines[0] = FAULT_SLEEP;
    w.surface()->repaint();
    QVERIFY(w->Host().Running());
    plan->routines[0] = FAULT_DRAW;
    const QImage running = w.grabSurface();
    QVERIFY(CountColour(running, crv415::test::kRed, kCurveArea) > 0);
    QVERIFY(CountColour(running, crv415::test::kBlack, kNoticeBand) > 20);
    w.click(QPoint(450, 320));
    QVERIFY(w->Host().Running());
    QCOMPARE(w->Points().GetPointCount(), kPoints.size() + 1);

    QTRY_VERIFY(!w->Host().Running());
    QTRY_COMPARE(plan->calls[0], calls + 2);
    const QImage after = w.grabSurface();
    QCOMPARE(CountColour(after, crv415::test::kBlack, kNoticeBand), 0);
    QVERIFY(CountColour(after, crv415::test::kRed, QRect(440, 290, 20, 40)) > 0);
    QVERIFY(w.capture.messages.isEmpty());
    crv415::SetModuleTimeout(kTimeout);
}

// A module that leaks is told about once, in Debug Output and over the drawing; one that
// allocates without end is stopped at the limit and started again.
void TestFaults::moduleMemoryIsWatched() {
    constexpr qint64 kMegabyte = qint64(1) << 20;
    crv415::ModuleProcess::SetMemoryNotice(3 * FAULT_LEAK_MEGABYTES * kMegabyte);
    crv415::ModuleProcess::SetMemoryLimit(200 * kMegabyte);
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
    TfrmDebugMain debugWindow;
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    plan->routines[0] = FAULT_LEAK;
    for (int call = 0; call < 10 && w->Host().GrowthNotice().isEmpty(); ++call) {
        w.surface()->repaint();
    }
    static const QRegularExpression notice(QStringLiteral(
        "^the module's process has grown by [0-9]+ MB since it was loaded: memory allocated and "
        "never freed\\?$"));
    QVERIFY2(notice.match(w->Host().GrowthNotice()).hasMatch(),
             qPrintable(w->Host().GrowthNotice()));
    w.surface()->repaint();
    QCOMPARE(debugWindow.mmoMessages->toPlainText().count(w->Host().GrowthNotice()), 1);
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kBlack, kNoticeBand) > 20);
    QVERIFY(w.capture.messages.isEmpty());

    plan->routines[0] = FAULT_RUNAWAY_ALLOCATION;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QCOMPARE(w.capture.messages[0],
             QStringLiteral("DrawNLI used more than 200 MB of memory. The module is started "
                            "again: its own variables start over"));
    QTRY_VERIFY(w->Host().GrowthNotice().isEmpty());
    crv415::ModuleProcess::SetMemoryNotice(256 * kMegabyte);
    crv415::ModuleProcess::SetMemoryLimit(2048 * kMegabyte);
}

void TestFaults::windowsProcessStaysItsOwn_data() {
    QTest::addColumn<int>("setup");
    QTest::newRow("floating-point traps") << int(FAULT_FLOATING_POINT_TRAPS);
    QTest::newRow("working folder") << int(FAULT_CHANGE_FOLDER);
    QTest::newRow("standard streams closed") << int(FAULT_CLOSE_STANDARD_STREAMS);
}

// What UserInit changes of its process is not the window's: the window paints, keeps its
// working folder and writes where it wrote.
void TestFaults::windowsProcessStaysItsOwn() {
    QFETCH(int, setup);
    const QString folder = QDir::currentPath();
    FaultPlan *plan = FreshPlan();
    plan->userInit = setup;
    MainWindowFixture w(kPath);
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);
    QCOMPARE(fegetexcept(), 0);
    QCOMPARE(QDir::currentPath(), folder);
    QVERIFY(fcntl(1, F_GETFD) != -1 && fcntl(2, F_GETFD) != -1);
    QVERIFY(w.capture.messages.isEmpty());
}

// Started again once; ending its process in UserInit a second time within ten seconds, the
// module stays stopped, whatever algorithm is chosen, until it is reloaded.
void TestFaults::moduleThatCannotStartStaysStopped() {
    FaultPlan *plan = FreshPlan();
    plan->userInit = FAULT_KILLED;
    MainWindowFixture w(kPath);
    QTRY_COMPARE(w.capture.messages.size(), 2);
    const QString ended =
        QStringLiteral("UserInit was stopped from outside (signal 9) and its process ended");
    QCOMPARE(w.capture.messages[0],
             ended + QStringLiteral(". The module is started again: its own variables start over"));
    QCOMPARE(w.capture.messages[1],
             ended + QStringLiteral(". It ended its process twice within 10 s as it started, so it "
                                    "stays stopped until its file is rebuilt or File › Reload "
                                    "Module is chosen"));
    w->Algorithms().Items()[1]->trigger();
    w.surface()->repaint();
    QTest::qWait(100);
    QCOMPARE(w.capture.messages.size(), 2);
    QCOMPARE(plan->calls[1], 0);
    QCOMPARE(w->Host().Suspension(), w.capture.messages[1]);

    plan->userInit = FAULT_DRAW;
    w.controls.actFileReloadModule->trigger();
    QVERIFY(w->Host().Suspension().isEmpty());
    w.surface()->repaint();
    QCOMPARE(plan->calls[1], 1);
    QCOMPARE(w.capture.messages.size(), 2);
}

// A thread of the module that crashes while no routine runs: a line in Debug Output, no box,
// nothing suspended, and the module started again; crashing so again at once, it stays
// stopped, which a box says.
void TestFaults::threadCrashBetweenCallsIsALine() {
    MainWindowFixture w(FixtureModule(QStringLiteral("thread_fault_after_userinit")));
    w->Host().ReportFaultsTo(PostDebugMessage);
    TfrmDebugMain debugWindow;
    const QString crashed = QStringLiteral(
        "a thread of the module crashed between calls: segmentation fault at address 0x0, at "
        "NullWrite+");
    QTRY_VERIFY2(debugWindow.mmoMessages->toPlainText().contains(
                     QStringLiteral(". The module is started again: its own variables start over")),
                 qPrintable(debugWindow.mmoMessages->toPlainText()));
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(crashed));
    QVERIFY(w.capture.messages.isEmpty());
    QVERIFY(w->Host().Suspension().isEmpty());

    QTRY_COMPARE(w.capture.messages.size(), 1);
    QVERIFY2(w.capture.messages[0].startsWith(crashed) &&
                 w.capture.messages[0].endsWith(QStringLiteral(
                     "stays stopped until its file is rebuilt or File › Reload Module is chosen")),
             qPrintable(w.capture.messages[0]));
    QCOMPARE(w->Host().Suspension(), w.capture.messages[0]);
}

void TestFaults::faultWhileLoadingIsContained_data() {
    QTest::addColumn<QString>("module");
    // The box's detail after the file's path.
    QTest::addColumn<QString>("reason");
    QTest::newRow("static constructor writes through NULL")
        << "faulty_constructor"
        << "segmentation fault at address 0x0 while loading, at NullWrite\\+0x[0-9a-f]+ "
           "\\(faults\\.c:[0-9]+\\)$";
    QTest::newRow("static constructor never returns")
        << "hanging_constructor"
        << "did not finish loading within 1 s \\(a static constructor that never "
           "returns\\?\\)$";
    QTest::newRow("static constructor calls exit(3)") << "exiting_constructor"
                                                      << "called exit\\(3\\) while loading$";
}

// One box names the file and the fault, the window comes up without a module, and the next
// module loads and runs as usual.
void TestFaults::faultWhileLoadingIsContained() {
    QFETCH(QString, module);
    QFETCH(QString, reason);
    const QString path = FixtureModule(module);
    {
        MainWindowFixture w(path);
        QCOMPARE(w.capture.messages, QStringList{QStringLiteral("Unable to load: usercode.so")});
        const QString details = w.capture.details.value(0);
        QVERIFY2(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(path) +
                                    QStringLiteral(": ") + reason)
                     .match(details)
                     .hasMatch(),
                 qPrintable(details));
        QVERIFY(!w->Host().userCodeLoaded);
        QVERIFY(w->Algorithms().Items().isEmpty());
        w.click(kPoints[0]);
        QCOMPARE(w->Points().GetPointCount(), 1);
    }
    FaultPlan *plan = FreshPlan();
    MainWindowFixture next(kPath);
    QVERIFY(next.capture.messages.isEmpty());
    for (const QPoint &point : kPoints) {
        next.click(point);
    }
    QVERIFY(CountColour(next.grabSurface(), crv415::test::kRed, kCurveArea) > 0);
    QVERIFY(plan->calls[0] > 0);
}

// A new build that faults while loading leaves the module before it running; a module whose
// static destructor faults is replaced all the same, and the program goes on.
void TestFaults::reloadGoesOnThroughFaultsInLoadingAndUnloading() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("usercode.so"));
    QVERIFY(Overwrite(path, QStringLiteral("faulty_destructor")));
    MainWindowFixture w(path);
    TfrmDebugMain debugWindow;
    for (const QPoint &point : kPoints) {
        w.click(point);
    }
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);

    QVERIFY(Overwrite(path, QStringLiteral("faulty_constructor")));
    QVERIFY(!w->ReloadUserCode());
    QVERIFY(debugWindow.mmoMessages->toPlainText().contains(
        QStringLiteral("Unable to reload usercode.so: ") + path +
        QStringLiteral(": segmentation fault at address 0x0 while loading, at NullWrite+")));
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);

    FaultPlan *plan = FreshPlan();
    QVERIFY(Overwrite(path, QStringLiteral("faults")));
    QVERIFY(w->ReloadUserCode());
    QVERIFY(CountColour(w.grabSurface(), crv415::test::kRed, kCurveArea) > 0);
    QVERIFY(plan->calls[0] > 0);
    QVERIFY(w.capture.messages.isEmpty());
}

void TestFaults::timeLimitCountsProcessorTime_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("starved");
    QTest::addColumn<double>("limit");
    // 1 in the window program, kHeadlessWaitingFactor in check and render.
    QTest::addColumn<int>("waitingFactor");
    // Empty when the call returns by itself.
    QTest::addColumn<QString>("stopped");
    // What the clock must have shown when the call ended, at least.
    QTest::addColumn<double>("seconds");
    QTest::newRow("computes within its limit, starved past it by the clock")
        << int(FAULT_COMPUTE) << true << 1.0 << 1 << QString() << 1.0;
    QTest::newRow("computes for ever, starved: stopped at its limit of processor time")
        << int(FAULT_ENDLESS_LOOP) << true << 0.3 << 1
        << QStringLiteral("DrawNLI did not return within 0.3 s") << 0.3;
    QTest::newRow("headless: sleeps past its limit, then returns")
        << int(FAULT_SLEEP) << false << 0.3 << crv415::kHeadlessWaitingFactor << QString()
        << FAULT_SLEEP_MILLISECONDS / 1000.0;
    QTest::newRow("window: sleeps past its limit, stopped after waiting its limit")
        << int(FAULT_SLEEP) << false << 0.3 << 1
        << QStringLiteral("DrawNLI waited 0.3 s without returning (a sleep, or a read that gets "
                          "no input?)")
        << 0.3;
    QTest::newRow("headless: sleeps for ever, stopped after waiting ten times its limit")
        << int(FAULT_SLEEP_FOREVER) << false << 0.2 << crv415::kHeadlessWaitingFactor
        << QStringLiteral("DrawNLI waited 2 s without returning (a sleep, or a read that gets no "
                          "input?)")
        << 2.0;
}

// A call is stopped for the processor time it used, or for waiting its waiting factor times its
// limit; the time it spends ready to run while others have the processor counts for neither.
void TestFaults::timeLimitCountsProcessorTime() {
    QFETCH(int, action);
    QFETCH(bool, starved);
    QFETCH(double, limit);
    QFETCH(int, waitingFactor);
    QFETCH(QString, stopped);
    QFETCH(double, seconds);
    FaultPlan *plan = FreshPlan();
    plan->routines[0] = action;
    const auto drawNli =
        reinterpret_cast<void (*)()>(crv415::test::FixtureExport(kPath, "DrawNLI"));
    QVERIFY(crv415::SetModuleTimeout(limit, waitingFactor));
    std::optional<Starvation> starvation;
    if (starved) {
        starvation.emplace();
    }
    QElapsedTimer clock;
    clock.start();
    const std::optional<crv415::ModuleFault> fault = crv415::CallModule(drawNli);
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    starvation.reset();
    QVERIFY(crv415::SetModuleTimeout(kTimeout));
    QCOMPARE(fault ? crv415::DescribeModuleFault(QStringLiteral("DrawNLI"), *fault) : QString(),
             stopped);
    QVERIFY2(elapsed >= seconds, qPrintable(QString::number(elapsed)));
}

void TestFaults::timeoutTheGuardCannotKeepIsRefused_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("kept");
    QTest::newRow("1e10 s") << 1e10 << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("the longest limit") << crv415::kMaxModuleTimeoutSeconds << true;
    QTest::newRow("0 turns the watchdog off") << 0.0 << true;
}

void TestFaults::timeoutTheGuardCannotKeepIsRefused() {
    QFETCH(double, seconds);
    QFETCH(bool, kept);
    QCOMPARE(crv415::SetModuleTimeout(seconds), kept);
    if (!kept) {
        // The limit set before holds: a hang ends after it, neither at once nor never.
        FaultPlan *plan = FreshPlan();
        plan->routines[0] = FAULT_ENDLESS_LOOP;
        const auto hang = crv415::CallModule(
            reinterpret_cast<void (*)()>(crv415::test::FixtureExport(kPath, "DrawNLI")));
        QVERIFY(hang && hang->timedOut);
        QCOMPARE(hang->limitSeconds, kTimeout);
    }
    QVERIFY(crv415::SetModuleTimeout(kTimeout));
}

void TestFaults::hostFaultStillEndsTheProgram_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");
    QTest::newRow("NULL write in the program's code") << "null-write" << SIGSEGV;
    QTest::newRow("abort() in the program's code") << "abort" << SIGABRT;
    QTest::newRow("SIGFPE raised by the program") << "raise-fpe" << SIGFPE;
    QTest::newRow("the same NULL write inside a guarded call") << "contained" << 0;
}

void TestFaults::hostFaultStillEndsTheProgram() {
    QFETCH(QString, kind);
    QFETCH(int, signal);
    const QByteArray program = QFile::encodeName(QStringLiteral(CRV415_HOSTFAULT));
    const QByteArray argument = kind.toLatin1();
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Nothing but the program's own default actions, whatever this test process set up.
        const int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(program.constData(), program.constData(), argument.constData(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    if (signal == 0) {
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    } else {
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), signal);
    }
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
