// The module in a process of its own: the messages between the window and that process, the
// services a module runs with there, and the process itself. Every field survives the trip,
// anything that is not a whole message of ours is refused, what a module changes reaches the
// window in the order it made the changes, and no process of the module outlives it.
#include "testsupport.h"
#include "usercode/faulttext.h"
#include "usercode/modulebox.h"
#include "usercode/moduleguard.h"
#include "usercode/moduleprocess.h"
#include "usercode/modulewire.h"
#include "usercode/snapshotservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <vector>

using crv415::ModuleProcess;
using crv415::ModuleReply;
using crv415::ModuleRequest;
using crv415::ServiceCall;
using crv415::ServiceHost;
using crv415::ServiceSnapshot;

namespace {

ModuleRequest FullRequest() {
    ModuleRequest request;
    request.kind = ModuleRequest::kRoutine;
    request.path = QStringLiteral("/tmp/ü/usercode.so");
    request.timeoutSeconds = 0.25;
    request.waitingFactor = 10;
    request.routine = 5;
    ServiceSnapshot &s = request.snapshot;
    s.points = {{210, 300}, {-5, 70000}, {400, 1}};
    s.dragging = true;
    s.draggedIndex = 2;
    s.tCount = 17;
    s.kCount = 4;
    s.degree = 9;
    s.tShell = 16;
    s.displayShells = true;
    s.epContinuity = true;
    s.displayPolyline = false;
    s.knots = {0, 0, 1, 2, 2147483647};
    for (size_t i = 0; i < s.palette.size(); ++i) {
        s.palette[i] = crv415::TColor(0x010203 * (i + 1));
    }
    s.area = QSize(800, 577);
    return request;
}

ModuleReply FullReply() {
    ModuleReply reply;
    reply.loaded = true;
    reply.reason = QStringLiteral("not a shared library");
    reply.exports = {true, false, true, false, true, false, true};
    reply.fault.present = true;
    reply.fault.fault.cause = QStringLiteral("segmentation fault at address 0x0");
    reply.fault.fault.signalNumber = 11;
    reply.fault.fault.timedOut = true;
    reply.fault.fault.waited = true;
    reply.fault.fault.limitSeconds = 30;
    reply.fault.fault.exited = true;
    reply.fault.fault.place = QStringLiteral("at DrawBB+0x12 (mycurves.c:40)");
    reply.points = {{1, 2}, {3, 4}};
    reply.calls = {{CRV415_SLOT_DRAW_POLYLINE, {0, 2, 3, 0}, {}},
                   {CRV415_SLOT_DEBUG_PRINT, {}, QStringLiteral("line ü")}};
    return reply;
}

QByteArray Body(const QByteArray &frame) {
    quint32 length = 0;
    std::memcpy(&length, frame.constData(), sizeof length);
    const QByteArray body = frame.mid(sizeof length);
    return qsizetype(length) == body.size() ? body : QByteArray();
}

// The window's side as the calls reach it, each call one line.
class CallLog final : public ServiceHost {
public:
    QStringList calls;

    const TPoint *GetPoints() const override { return nullptr; }
    int32_t GetPointCount() const override { return 0; }
    bool IsDragging() const override { return false; }
    int32_t GetDraggedIndex() const override { return -1; }
    void SetPointRadius(int32_t radius) override { Log("radius", {radius}); }
    void SetHitRadius(int32_t radius) override { Log("hit", {radius}); }
    int32_t GetTCount() const override { return 0; }
    int32_t GetKCount() const override { return 0; }
    int32_t GetDegree() const override { return 0; }
    int32_t GetTShell() const override { return 0; }
    bool GetDisplayShells() const override { return false; }
    bool GetEPContinuity() const override { return false; }
    bool GetDisplayPolyline() const override { return false; }
    void SetDisplayPolyline(bool state) override { Log("polyline", {state}); }
    void SetShellRange(int32_t low, int32_t high) override { Log("range", {low, high}); }
    const int32_t *GetKnots() override { return nullptr; }
    int32_t GetKnotCount() override {
        Log("knots", {});
        return 0;
    }
    std::vector<int32_t> KnotsAsTheyAre() const override { return {}; }
    void DrawPolyline(const TPoint *points, int32_t count, int8_t index) override {
        QList<int> values{index};
        for (int32_t i = 0; i < count; ++i) {
            values << points[i].X << points[i].Y;
        }
        Log("line", values);
    }
    void DrawDot(int32_t x, int32_t y, int8_t index) override { Log("dot", {x, y, index}); }
    QSize DrawingArea() const override { return {}; }
    void SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) override {
        Log("colour", {red, green, blue, index});
    }
    void GetPaletteColor(uint8_t &, uint8_t &, uint8_t &, int8_t) const override {}
    void SetCaption(const QString &text) override { calls << QStringLiteral("caption ") + text; }
    void DebugPrint(const QString &text) override { calls << QStringLiteral("print ") + text; }

private:
    void Log(const char *name, const QList<int> &values) {
        QStringList parts{QString::fromLatin1(name)};
        for (int value : values) {
            parts << QString::number(value);
        }
        calls << parts.join(QLatin1Char(' '));
    }
};

// Running or about to run; a process that has ended, or whose end nobody has collected yet,
// is not.
bool Runs(qint64 process) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state < text.size() && text[state] != 'Z' && text[state] != 'X';
}

// The processes this one started that still run.
QList<qint64> Children() {
    QList<qint64> children;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (name.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid ...", the name may hold anything.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1() && Runs(name.toLongLong())) {
            children << name.toLongLong();
        }
    }
    return children;
}

std::unique_ptr<ModuleProcess> Started(const QString &fixture) {
    QString reason;
    auto module = ModuleProcess::Load(crv415::test::FixtureModule(fixture), &reason);
    if (!module) {
        qWarning("%s", qPrintable(reason));
    }
    return module;
}

// Every module's process started while it lives runs in the box; tests run with the box
// really on, never through the fallback.
struct InTheBox {
    InTheBox() { problem = crv415::ModuleBox::Use(true); }
    ~InTheBox() { crv415::ModuleBox::Use(false); }
    InTheBox(const InTheBox &) = delete;
    InTheBox &operator=(const InTheBox &) = delete;
    QString problem;
};

bool SleepersLeft() {
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("crv415-sleeper")});
    pgrep.waitForFinished();
    return pgrep.exitCode() != 1;
}

} // namespace

class TestModuleProcess : public QObject {
    Q_OBJECT

private slots:
    void everyFieldSurvivesTheTrip();
    void onlyWholeMessagesOfThisVersionAreRead();
    void readsInTheCallSeeTheCallsChanges();
    void changesReachTheWindowInTheirOrder();
    void noProcessOutlivesTheModule();
    void theProcessStartedAheadServesTheFirstLoad_data();
    void theProcessStartedAheadServesTheFirstLoad();
    void aProcessKilledFromOutsideIsOneFault();
    void aThreadsFaultBetweenCallsIsNamedAtTheNext();
    void aCallThatCannotBeInterruptedEndsItsProcess();
    void aCallKeptFromTheProcessorsIsTheGuardsToStop();
    void aModuleBuiltWithTheSanitizerNamesItsError();
    void aModuleInTheBoxReachesNothingOutside();
    void aModuleInTheBoxFindsItsLibraries_data();
    void aModuleInTheBoxFindsItsLibraries();
    void aProcessInTheBoxEndsInTheSameWords_data();
    void aProcessInTheBoxEndsInTheSameWords();
};

void TestModuleProcess::everyFieldSurvivesTheTrip() {
    const ModuleRequest request = FullRequest();
    const auto request2 = crv415::ReadRequest(Body(crv415::WriteFrame(request)));
    QVERIFY(request2);
    QCOMPARE(crv415::WriteFrame(*request2), crv415::WriteFrame(request));
    QCOMPARE(request2->snapshot.knots, request.snapshot.knots);
    QCOMPARE(request2->snapshot.points.size(), size_t(3));
    QCOMPARE(request2->snapshot.points[1].Y, 70000);
    QCOMPARE(request2->path, request.path);

    const ModuleReply reply = FullReply();
    const auto reply2 = crv415::ReadReply(Body(crv415::WriteFrame(reply)));
    QVERIFY(reply2);
    QCOMPARE(crv415::WriteFrame(*reply2), crv415::WriteFrame(reply));
    QCOMPARE(reply2->fault.fault.place, reply.fault.fault.place);
    QCOMPARE(reply2->calls.back().text, QStringLiteral("line ü"));
}

// Every cut of a message, a byte flipped in its version, a byte too many and a count that
// claims more points than the message holds.
void TestModuleProcess::onlyWholeMessagesOfThisVersionAreRead() {
    const QByteArray body = Body(crv415::WriteFrame(FullReply()));
    for (qsizetype length = 0; length < body.size(); ++length) {
        QVERIFY2(!crv415::ReadReply(body.left(length)), qPrintable(QString::number(length)));
    }
    QByteArray otherVersion = body;
    otherVersion[1] = char(otherVersion[1] ^ 0x40);
    QVERIFY(!crv415::ReadReply(otherVersion));
    QVERIFY(!crv415::ReadReply(body + '\0'));
    QVERIFY(!crv415::ReadRequest(body));

    // An empty reply ends with the count of points and the count of calls, 0 each: one point
    // more than the four bytes left hold, and more points than any message has.
    const QByteArray empty = Body(crv415::WriteFrame(ModuleReply{}));
    QVERIFY(crv415::ReadReply(empty));
    for (const qsizetype byte : {empty.size() - 5, empty.size() - 8}) {
        QByteArray claims = empty;
        claims[byte] = char(1);
        QVERIFY(!crv415::ReadReply(claims));
    }
}

void TestModuleProcess::readsInTheCallSeeTheCallsChanges() {
    crv415::SnapshotServices services;
    ServiceSnapshot snapshot = FullRequest().snapshot;
    snapshot.knots = {0, 1};
    services.Begin(snapshot, false);
    QCOMPARE(services.GetPointCount(), 3);
    QCOMPARE(services.GetPoints()[2].X, 400);
    QCOMPARE(services.GetKnotCount(), 3 + 9 + 1);
    QCOMPARE(services.GetKnots()[12], 12);
    uint8_t red = 0, green = 0, blue = 0;
    services.GetPaletteColor(red, green, blue, 1);
    QCOMPARE((QList<int>{red, green, blue}), (QList<int>{6, 4, 2}));
    services.SetPaletteColor(9, 8, 7, 1);
    services.GetPaletteColor(red, green, blue, 1);
    QCOMPARE((QList<int>{red, green, blue}), (QList<int>{9, 8, 7}));
    services.SetDisplayPolyline(true);
    QVERIFY(services.GetDisplayPolyline());
    // Outside a repaint nothing is drawn.
    const TPoint line[2] = {{1, 1}, {2, 2}};
    services.DrawPolyline(line, 2, 0);
    services.DrawDot(5, 5, 0);
    const ModuleReply reply = services.Finish();
    QCOMPARE(reply.calls.size(), size_t(3));
    QVERIFY(reply.points.empty());

    services.Begin(ServiceSnapshot{}, true);
    QCOMPARE(services.GetPoints(), nullptr);
    services.DrawPolyline(line, 2, 0);
    QCOMPARE(services.Finish().points.size(), size_t(2));
}

void TestModuleProcess::changesReachTheWindowInTheirOrder() {
    crv415::SnapshotServices services;
    services.Begin(FullRequest().snapshot, true);
    const TPoint line[3] = {{1, 2}, {3, 4}, {5, 6}};
    services.DrawPolyline(line, 3, 2);
    services.SetPaletteColor(1, 2, 3, 2);
    services.SetPaletteColor(1, 2, 3, 9);
    services.DrawDot(7, 8, 2);
    services.GetKnots();
    services.GetKnotCount();
    services.SetCaption(QStringLiteral("a caption"));
    services.SetShellRange(5, -5);
    services.SetPointRadius(-4);
    services.SetHitRadius(6);
    services.SetDisplayPolyline(false);
    services.DebugPrint(QStringLiteral("done"));
    services.DrawPolyline(line + 1, 2, 0);
    ModuleReply reply = services.Finish();
    // A piece that points outside the reply's points is not drawn.
    reply.calls.push_back({CRV415_SLOT_DRAW_POLYLINE, {4, 2, 0, 0}, {}});
    CallLog window;
    crv415::ApplyServiceCalls(*crv415::ReadReply(Body(crv415::WriteFrame(reply))), window);
    const QStringList expected{"line 2 1 2 3 4 5 6", "colour 1 2 3 2", "dot 7 8 2",     "knots",
                               "caption a caption",  "range 5 -5",     "radius -4",     "hit 6",
                               "polyline 0",         "print done",     "line 0 3 4 5 6"};
    QCOMPARE(window.calls, expected);
}

// A child the module forks returns from the routine as its parent does, and ends there; the
// module's process answers on.
void TestModuleProcess::noProcessOutlivesTheModule() {
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    auto module = Started(QStringLiteral("fork_nli"));
    QVERIFY(module);
    const qint64 process = module->ProcessId();
    QVERIFY(Runs(process));
    QVERIFY(!module->CallUserInit());
    QList<qint64> children;
    for (int call = 0; call < 2; ++call) {
        window.calls.clear();
        QVERIFY(!module->CallRoutine(0));
        QCOMPARE(window.calls.size(), 1);
        QVERIFY(window.calls.first().startsWith(QStringLiteral("print child ")));
        children << window.calls.first().section(QLatin1Char(' '), 2).toLongLong();
    }
    module.reset();
    QVERIFY(!Runs(process));
    for (const qint64 child : children) {
        QTRY_VERIFY(!Runs(child));
    }
}

void TestModuleProcess::theProcessStartedAheadServesTheFirstLoad_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("sameLimits");
    QTest::newRow("a module that loads") << QStringLiteral("all") << true;
    QTest::newRow("one that does not") << QStringLiteral("unresolved") << true;
    QTest::newRow("limits changed meanwhile") << QStringLiteral("all") << false;
}

// The process started ahead is sent its load at once; the first load of that path takes it,
// and its reply, when the limits are still those it was sent, with the same result as a load
// that starts a process of its own. Otherwise the load ends it and starts its own process.
void TestModuleProcess::theProcessStartedAheadServesTheFirstLoad() {
    QFETCH(QString, fixture);
    QFETCH(bool, sameLimits);
    const QString path = crv415::test::FixtureModule(fixture);
    QString alone;
    const std::unique_ptr<ModuleProcess> own = ModuleProcess::Load(path, &alone);
    const double limit = crv415::ModuleTimeoutSeconds();
    const auto limitBack = qScopeGuard([limit] { crv415::SetModuleTimeout(limit); });
    const QList<qint64> before = Children();

    const ModuleProcess::StartedAhead ahead(path);
    QCOMPARE(Children().size(), before.size() + 1);
    if (!sameLimits) {
        QVERIFY(crv415::SetModuleTimeout(limit + 1));
    }
    QString reason;
    const std::unique_ptr<ModuleProcess> module = ModuleProcess::Load(path, &reason);
    QCOMPARE(bool(module), bool(own));
    QCOMPARE(reason, alone);
    QCOMPARE(Children().size(), before.size() + (module ? 1 : 0));
    if (module) {
        QCOMPARE(module->ExportsUserInit(), own->ExportsUserInit());
        CallLog window;
        const crv415::ScopedServiceHost scope(&window);
        QVERIFY(!module->CallUserInit());
        QVERIFY(!module->CallRoutine(0));
    }
}

void TestModuleProcess::aProcessKilledFromOutsideIsOneFault() {
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    auto module = Started(QStringLiteral("faults"));
    QVERIFY(module);
    QVERIFY(module->ExportsUserInit());
    QVERIFY(!module->CallUserInit());
    QVERIFY(::kill(pid_t(module->ProcessId()), SIGKILL) == 0);
    const auto fault = module->CallRoutine(1);
    QVERIFY(fault);
    QVERIFY(fault->processEnded);
    QCOMPARE(crv415::DescribeModuleFault(QStringLiteral("DrawBB"), *fault),
             QStringLiteral("DrawBB was stopped from outside (signal 9) and its process ended"));
    QVERIFY(module->Ended());
    QCOMPARE(module->ProcessId(), 0);
    const auto again = module->CallRoutine(1);
    QVERIFY(again);
    QCOMPARE(again->cause, fault->cause);
}

void TestModuleProcess::aThreadsFaultBetweenCallsIsNamedAtTheNext() {
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    auto module = Started(QStringLiteral("thread_fault_after_userinit"));
    QVERIFY(module);
    const qint64 process = module->ProcessId();
    QVERIFY(!module->CallUserInit());
    QTRY_VERIFY(!Runs(process));
    const auto fault = module->CallRoutine(0);
    QVERIFY(fault);
    const QString text = crv415::DescribeModuleFault(QStringLiteral("DrawNLI"), *fault);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^a thread of the module crashed between calls: segmentation "
                                "fault at address 0x0, at NullWrite\\+0x[0-9a-f]+ "
                                "\\(faults\\.c:[0-9]+\\)$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

// Its signals blocked, the call cannot be stopped by the guard in its process; the process is
// ended a second after the limit.
void TestModuleProcess::aCallThatCannotBeInterruptedEndsItsProcess() {
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    const double limit = crv415::ModuleTimeoutSeconds();
    QVERIFY(crv415::SetModuleTimeout(0.2));
    auto module = Started(QStringLiteral("blocked_endless_loop_nli"));
    QVERIFY(module);
    QVERIFY(!module->CallUserInit());
    const auto fault = module->CallRoutine(0);
    crv415::SetModuleTimeout(limit);
    QVERIFY(fault);
    QCOMPARE(crv415::DescribeModuleFault(QStringLiteral("DrawNLI"), *fault),
             QStringLiteral("DrawNLI did not return within 0.2 s and could not be interrupted, so "
                            "its process was ended"));
    QVERIFY(module->Ended());
}

// On a busy machine a hanging call gets only a share of a processor: the guard in the module's
// process counts the processor time the call had, and the window waits for it, the time the
// process waited for a processor added, instead of ending the process at the limit plus a
// second of the clock. Five loops share the one processor this test and the module's process
// run on, so the call's half second of processor time takes about three seconds.
void TestModuleProcess::aCallKeptFromTheProcessorsIsTheGuardsToStop() {
    cpu_set_t allowed;
    QVERIFY(sched_getaffinity(0, sizeof allowed, &allowed) == 0);
    int processor = 0;
    while (!CPU_ISSET(processor, &allowed)) {
        ++processor;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
    const auto restore = qScopeGuard([&] { sched_setaffinity(0, sizeof allowed, &allowed); });
    std::vector<std::unique_ptr<QProcess>> loops;
    for (int i = 0; i < 5; ++i) {
        loops.push_back(std::make_unique<QProcess>());
        loops.back()->start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        QVERIFY(loops.back()->waitForStarted());
    }
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    const double limit = crv415::ModuleTimeoutSeconds();
    QVERIFY(crv415::SetModuleTimeout(0.5));
    auto module = Started(QStringLiteral("hanging_spline"));
    QVERIFY(module);
    QVERIFY(!module->CallUserInit());
    const auto fault = module->CallRoutine(4);
    crv415::SetModuleTimeout(limit);
    QVERIFY(fault);
    const QString text = crv415::DescribeModuleFault(QStringLiteral("DrawSpline"), *fault);
    QVERIFY2(text.startsWith(QStringLiteral("DrawSpline did not return within 0.5 s, at ")),
             qPrintable(text));
    QVERIFY(!module->Ended());
}

// The module needs the sanitizer's runtime, which its process is started with; the
// sanitizer's summary of the read past the end is the fault's text.
void TestModuleProcess::aModuleBuiltWithTheSanitizerNamesItsError() {
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    auto module = Started(QStringLiteral("sanitized"));
    QVERIFY(module);
    QVERIFY(!module->CallUserInit());
    QVERIFY(!module->CallRoutine(1));
    const auto fault = module->CallRoutine(0);
    QVERIFY(fault);
    QVERIFY(fault->processEnded);
    const QString text = crv415::DescribeModuleFault(QStringLiteral("DrawNLI"), *fault);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^DrawNLI made a memory error that AddressSanitizer found, "
                                "heap-buffer-overflow in DrawNLI \\(sanitized\\.c:[0-9]+\\), "
                                "and its process ended \\(the whole report is in Debug "
                                "Output\\)$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));

    // Found in the sanitizer's own free(): the module's frame below it is named.
    module = Started(QStringLiteral("sanitized"));
    QVERIFY(module);
    QVERIFY(!module->CallUserInit());
    const auto twice = module->CallRoutine(2);
    QVERIFY(twice);
    const QString freed = crv415::DescribeModuleFault(QStringLiteral("DrawMidpoint"), *twice);
    QVERIFY2(freed.startsWith(QStringLiteral("DrawMidpoint made a memory error that "
                                             "AddressSanitizer found, double-free in DrawMidpoint "
                                             "(sanitized.c:")),
             qPrintable(freed));
}

// The module writes $HOME/PWNED, into the home folder of whoever built it and beside its own
// folder, and reads a file of the build outside its folder (and one its own folder lacks): it
// writes only into its scratch folder, which goes with the process, and reads nothing; what it
// starts ends with it.
void TestModuleProcess::aModuleInTheBoxReachesNothingOutside() {
    const InTheBox box;
    QVERIFY2(box.problem.isEmpty(), qPrintable(box.problem));
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    auto module = Started(QStringLiteral("hostile_files"));
    QVERIFY(module);
    QVERIFY(!module->CallUserInit());
    QCOMPARE(window.calls.size(), 5);
    const QString scratchHome = window.calls[0];
    QVERIFY2(scratchHome.startsWith(QStringLiteral("print write /")) &&
                 scratchHome.endsWith(QStringLiteral("/home/PWNED: done")),
             qPrintable(scratchHome));
    const QString written = scratchHome.section(u' ', 2).section(u':', 0, 0);
    QVERIFY(written != QDir::home().filePath(QStringLiteral("PWNED")));
    QVERIFY(QFileInfo::exists(written));
    // Refused: not in the box, or there read-only as a folder leading to the module's; or,
    // for a build under /tmp, written into the box's own /tmp. Never outside, as below.
    QStringList outside;
    for (const QString &line : window.calls.mid(1, 2)) {
        const QString path = line.section(u' ', 2).section(u':', 0, 0);
        outside << path;
        QVERIFY2(line.endsWith(QStringLiteral(": No such file or directory")) ||
                     line.endsWith(QStringLiteral(": Read-only file system")) ||
                     (path.startsWith(QStringLiteral("/tmp/")) && line.endsWith(": done")),
                 qPrintable(line));
    }
    QVERIFY2(
        window.calls[3].startsWith(QStringLiteral("print read /")) &&
            window.calls[3].endsWith(QStringLiteral("CMakeCache.txt: No such file or directory")),
        qPrintable(window.calls[3]));
    module.reset();
    QVERIFY(!QFileInfo::exists(written));
    for (const QString &path : outside) {
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    auto forking = Started(QStringLiteral("hostile_fork"));
    QVERIFY(forking);
    QVERIFY(!forking->CallUserInit());
    forking.reset();
    // Another test's check may have sleepers of its own for a moment.
    QTRY_VERIFY_WITH_TIMEOUT(!SleepersLeft(), 10000);
}

// The libraries a module finds through $ORIGIN are in the box: beside it, and in ../lib,
// outside its folder, as they are built, or as a link to the file of the library's version.
void TestModuleProcess::aModuleInTheBoxFindsItsLibraries_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("linked");
    QTest::newRow("beside it") << QStringLiteral("origin/usercode.so") << false;
    QTest::newRow("in ../lib") << QStringLiteral("origin_lib/bin/usercode.so") << false;
    QTest::newRow("in ../lib, through a link")
        << QStringLiteral("origin_lib/bin/usercode.so") << true;
}

void TestModuleProcess::aModuleInTheBoxFindsItsLibraries() {
    QFETCH(QString, fixture);
    QFETCH(bool, linked);
    const QString fixtures = QDir::cleanPath(
        QFileInfo(crv415::test::FixtureModule(QStringLiteral("origin"))).absolutePath() +
        QStringLiteral("/.."));
    QString path = QDir(fixtures).filePath(fixture);
    QTemporaryDir copy;
    if (linked) {
        const QDir folder(copy.path());
        QVERIFY(folder.mkpath(QStringLiteral("bin")) && folder.mkpath(QStringLiteral("lib")));
        path = folder.filePath(QStringLiteral("bin/usercode.so"));
        QVERIFY(QFile::copy(QDir(fixtures).filePath(fixture), path));
        QVERIFY(
            QFile::copy(QDir(fixtures).filePath(QStringLiteral("origin_lib/lib/libhelperlib.so")),
                        folder.filePath(QStringLiteral("lib/libhelperlib.so.1.0"))));
        QVERIFY(QFile::link(QStringLiteral("libhelperlib.so.1.0"),
                            folder.filePath(QStringLiteral("lib/libhelperlib.so"))));
    }
    const InTheBox box;
    QVERIFY2(box.problem.isEmpty(), qPrintable(box.problem));
    CallLog window;
    const crv415::ScopedServiceHost scope(&window);
    QString reason;
    auto module = ModuleProcess::Load(path, &reason);
    QVERIFY2(module, qPrintable(reason));
    QVERIFY(!module->CallUserInit());
    QCOMPARE(window.calls, QStringList{QStringLiteral("caption Origin")});
}

// A process that ends in the box shows as bwrap's exit code; the fault says what a process
// outside the box would have said.
void TestModuleProcess::aProcessInTheBoxEndsInTheSameWords_data() {
    QTest::addColumn<QString>("fixture");
    // How the fault's words start, boxed or not.
    QTest::addColumn<QString>("words");
    QTest::newRow("killed itself") << QStringLiteral("killed_userinit")
                                   << QStringLiteral("UserInit was stopped from outside (signal "
                                                     "9) and its process ended");
    QTest::newRow("a thread crashed")
        << QStringLiteral("thread_fault_after_userinit")
        << QStringLiteral("a thread of the module crashed between calls: segmentation fault at "
                          "address 0x0, at NullWrite+");
}

void TestModuleProcess::aProcessInTheBoxEndsInTheSameWords() {
    QFETCH(QString, fixture);
    QFETCH(QString, words);
    for (const bool boxed : {false, true}) {
        const InTheBox box;
        if (!boxed) {
            crv415::ModuleBox::Use(false);
        }
        QVERIFY2(box.problem.isEmpty(), qPrintable(box.problem));
        CallLog window;
        const crv415::ScopedServiceHost scope(&window);
        auto module = Started(fixture);
        QVERIFY(module);
        const qint64 process = module->ProcessId();
        std::optional<crv415::ModuleFault> fault = module->CallUserInit();
        if (!fault) {
            QTRY_VERIFY(!Runs(process));
            fault = module->CallRoutine(0);
        }
        QVERIFY(fault);
        const QString text = crv415::DescribeModuleFault(QStringLiteral("UserInit"), *fault);
        QVERIFY2(text.startsWith(words), qPrintable(text));
    }
}

QTEST_MAIN(TestModuleProcess)
#include "tst_moduleprocess.moc"
