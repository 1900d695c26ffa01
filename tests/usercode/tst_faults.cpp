// A module that faults or hangs costs the user nothing: the call is abandoned, one box says
// what happened, the routine waits until an algorithm is chosen again, and the session is as
// it was. A fault of the program's own still ends it.
#include "debugoutput/tfrmdebugmain.h"
#include "faults.h"
#include "testsupport.h"
#include "usercode/hostservices.h"
#include "usercode/moduleguard.h"

#include "debugoutput/debugmessageview.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using crv415::test::FixtureModule;
using crv415::test::MainWindowFixture;
using crv415::test::ModuleRecord;

namespace {

constexpr double kTimeout = 0.25;
const QString kPath = FixtureModule(QStringLiteral("faults"));
const QList<QPoint> kPoints{{300, 300}, {400, 150}, {500, 300}};

FaultPlan *FreshPlan() {
    FaultPlan *plan = ModuleRecord<FaultPlan>(kPath, FAULT_PLAN_EXPORT);
    *plan = FaultPlan{FAULT_DRAW, {FAULT_DRAW, FAULT_DRAW, FAULT_DRAW, FAULT_DRAW, FAULT_DRAW,
                                   FAULT_DRAW},
                      {0, 0, 0, 0, 0, 0}};
    return plan;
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
    void sessionSurvivesAFault();
    void faultInUserInitLetsStartUpGoOn();
    void hostFaultStillEndsTheProgram_data();
    void hostFaultStillEndsTheProgram();
};

void TestFaults::initTestCase() {
    crv415::SetModuleTimeout(kTimeout);
}

void TestFaults::drawingFaultIsContained_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("routine");
    QTest::addColumn<QString>("box");

    QTest::newRow("NULL write") << int(FAULT_NULL_WRITE) << 0
                                << "^DrawNLI stopped: segmentation fault at address 0x0$";
    QTest::newRow("division by zero") << int(FAULT_DIVIDE_BY_ZERO) << 1
                                      << "^DrawBB stopped: integer division by zero$";
    QTest::newRow("__builtin_trap")
        << int(FAULT_TRAP) << 2 << "^DrawMidpoint stopped: illegal instruction at address 0x[0-9a-f]+$";
    QTest::newRow("abort()") << int(FAULT_ABORT) << 3
                             << "^DrawPolynomial stopped: abort\\(\\) was called$";
    QTest::newRow("bad pointer handed to DrawPolyline")
        << int(FAULT_BAD_POLYLINE) << 4
        << "^DrawSpline stopped: in DrawPolyline: segmentation fault at address 0x1[0-9a-f]$";
    QTest::newRow("DrawPolyline count past the end of its points")
        << int(FAULT_HUGE_POLYLINE_COUNT) << 1
        << "^DrawBB stopped: DrawPolyline read past the end of the points it was given$";
    QTest::newRow("stack overflow")
        << int(FAULT_STACK_OVERFLOW) << 5
        << "^DrawBSpline stopped: segmentation fault at address 0x[0-9a-f]+$";
    QTest::newRow("endless loop") << int(FAULT_ENDLESS_LOOP) << 0
                                  << "^DrawNLI did not return within 0.25 s$";
    QTest::newRow("endless loop of service calls")
        << int(FAULT_ENDLESS_SERVICE_CALLS) << 4 << "^DrawSpline did not return within 0.25 s$";
    QTest::newRow("one DrawPolyline longer than the limit")
        << int(FAULT_LONG_POLYLINE) << 3 << "^DrawPolynomial did not return within 0.25 s$";
}

void TestFaults::drawingFaultIsContained() {
    QFETCH(int, action);
    QFETCH(int, routine);
    QFETCH(QString, box);
    FaultPlan *plan = FreshPlan();
    MainWindowFixture w(kPath);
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
    w->editKnot->setText(QStringLiteral("0 0 0 1 2 3 3 3"));
    w->Knots().btnSetKnotsClick();
    const std::vector<int32_t> knots = w->Knots().knots;
    w->sliderTCount->setValue(42);
    w->sliderDegree->setValue(2);
    crv415::HostServices.SetPaletteColor(10, 20, 30, 7);
    const int linesBefore = debugWindow.messageCount;

    plan->routines[5] = FAULT_PRINT_THEN_NULL_WRITE;
    w.surface()->repaint();
    QTRY_COMPARE(w.capture.messages.size(), 1);
    QCOMPARE(w.capture.messages[0],
             QStringLiteral("DrawBSpline stopped: segmentation fault at address 0x0"));

    QCOMPARE(w->Points().GetPointCount(), kPoints.size());
    QCOMPARE(w->Knots().knots, knots);
    QCOMPARE(w->editKnot->text(), QStringLiteral("0 0 0 1 2 3 3 3"));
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

void TestFaults::faultInUserInitLetsStartUpGoOn() {
    FaultPlan *plan = FreshPlan();
    plan->userInit = FAULT_NULL_WRITE;
    MainWindowFixture w(kPath);
    QCOMPARE(w.capture.messages,
             QStringList{QStringLiteral("UserInit stopped: segmentation fault at address 0x0")});
    QCOMPARE(w->Algorithms().Items().size(), 6);
    QVERIFY(w->Host().currentDraw == w->Host().userAlgorithms[0].routine);
    QVERIFY(w->Host().Suspension().isEmpty());
    w.click(kPoints[0]);
    QCOMPARE(w->Points().GetPointCount(), 1);
    const int calls = plan->calls[0];
    w.surface()->repaint();
    QCOMPARE(plan->calls[0], calls + 1);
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
