#include "debugoutput.h"

#include "results.h"
#include "statistics.h"
#include "workloads.h"

#include "debugoutput/debugecho.h"
#include "debugoutput/moduleoutput.h"
#include "debugoutput/tfrmdebugmain.h"
#include "usercode/moduleguard.h"
#include "usercode/outputcapture.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace crv415::bench {

namespace {

constexpr std::array<int, 3> kHeldLines{1000, 10000, 100000};
constexpr int kBurstLines = 100000;
// A burst is a hundred thousand lines: counted, one step of it is enough.
constexpr int kBurstDivisor = 20;
constexpr double kLineGoal = 1.5;
constexpr double kBurstGoal = 1.2;
constexpr double kBurstFileGoal = 5.0;
// Turns of the event loop a step may take before it counts as never idle.
constexpr int kMostTurns = 1000;
constexpr std::chrono::milliseconds kSettle{150};
// A full window has dropped this many lines, then taken a line per turn of the event loop for
// a few of the label's tenths of a second, before its steps are counted.
constexpr int kDroppedBeforeSteps = 1000;
constexpr std::chrono::milliseconds kFloodBeforeSteps{300};

// What a module printing one line per sample writes.
void PostSample() {
    static int sample = 0;
    ++sample;
    PostDebugMessage(QStringLiteral("sample %1: x = %2, y = %3")
                         .arg(sample)
                         .arg(sample % 800)
                         .arg(sample % 600));
}

// A window that is shown but not yet exposed paints nothing, which would leave the painting
// out of the figures.
void SetShown(QWidget &window, bool shown) {
    window.setVisible(shown);
    const QDeadlineTimer deadline(5000);
    while (shown && (!window.windowHandle() || !window.windowHandle()->isExposed())) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "crv415_bench: the Debug Output window was never exposed\n");
            std::exit(EXIT_FAILURE);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// As the program's own loop runs between two events: posted events, timers that are due and
// repaints, until nothing is left to do.
void TurnEventLoopUntilIdle() {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int turns = 0;
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
        if (++turns == kMostTurns) {
            std::fprintf(stderr, "crv415_bench: the event loop never became idle\n");
            std::exit(EXIT_FAILURE);
        }
    }
}

void PostOneLine() {
    PostSample();
    TurnEventLoopUntilIdle();
}

void Start(bool shown, bool newestAtTop, int heldLines) {
    TfrmDebugMain &window = *frmDebugMain;
    window.btnClear->click();
    window.SetNewestAtTop(newestAtTop);
    SetShown(window, shown);
    for (int i = 0; i < heldLines; ++i) {
        PostSample();
    }
    // A full window drops the oldest line for every new one and says so, and a flood keeps it
    // there: the steps count it in that state, not its first moments in it (the label shown
    // for the first time, the count's digits and their places drawn for the first time).
    if (window.Lines().Size() == window.Lines().Capacity()) {
        for (int i = 0; i < kDroppedBeforeSteps; ++i) {
            PostSample();
        }
        const QDeadlineTimer flood(kFloodBeforeSteps);
        while (!flood.hasExpired()) {
            PostOneLine();
        }
    }
    // The view's and the label's timers, a tenth of a second, have run before the first step.
    TurnEventLoopUntilIdle();
    std::this_thread::sleep_for(kSettle);
    TurnEventLoopUntilIdle();
}

// A module routine printing a burst of lines through DebugPrint, as a module holds the table.
void PrintBurst() {
    const HostServiceTable *host = HandedTable();
    for (int i = 0; i < kBurstLines; ++i) {
        host->DebugPrint("sample %d: x = %d, y = %d", i, i % 800, i % 600);
    }
}

// The burst in one guarded call, then the event loop until idle. The time limit is off: under
// callgrind the burst takes longer than the three seconds a call may run.
void Burst() {
    SetModuleTimeout(0);
    CallModule(PrintBurst);
    SetModuleTimeout(3);
    TurnEventLoopUntilIdle();
}

// The same formatting written to a file: what printing a line costs at the least.
std::FILE *burstFile = nullptr;

[[gnu::format(printf, 1, 2)]] void PrintToFile(const char *format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (written > 0) {
        std::fwrite(buffer, 1, std::min<size_t>(static_cast<size_t>(written), sizeof buffer - 1),
                    burstFile);
        std::fputc('\n', burstFile);
    }
}

void BurstToFile() {
    if (!burstFile) {
        burstFile = std::tmpfile();
    }
    std::rewind(burstFile);
    for (int i = 0; i < kBurstLines; ++i) {
        PrintToFile("sample %d: x = %d, y = %d", i, i % 800, i % 600);
    }
    std::fflush(burstFile);
}

std::vector<DebugOutputFigure> MakeFigures() {
    std::vector<DebugOutputFigure> figures;
    for (const bool top : {true, false}) {
        for (const int held : kHeldLines) {
            figures.push_back({std::string("debug/") + (top ? "top" : "bottom") +
                                   "/lines:" + std::to_string(held),
                               [top, held] { Start(true, top, held); },
                               [top] { Start(true, top, 0); },
                               PostOneLine,
                               {},
                               1,
                               kLineGoal});
        }
    }
    figures.push_back({"debug/burst",
                       [] { Start(true, true, 0); },
                       [] { Start(false, true, 0); },
                       Burst,
                       {},
                       kBurstDivisor,
                       kBurstGoal});
    figures.push_back({"debug/burst-file", [] { Start(true, true, 0); }, [] {}, Burst, BurstToFile,
                       kBurstDivisor, kBurstFileGoal});
    return figures;
}

void TimeSteps(benchmark::State &state, const std::function<void()> &step) {
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double>(end - start).count());
    }
    state.counters[kSecondsPerStep] = Median(samples);
}

} // namespace

// The module's output is captured as in the program, so that every call into the module pays
// for it.
DebugOutputWindow::DebugOutputWindow()
    : nowhere_(std::fopen("/dev/null", "w")), window_(std::make_unique<TfrmDebugMain>()) {
    StartOutputCapture(PostModuleOutput);
    SetDebugEcho(nowhere_);
}

DebugOutputWindow::~DebugOutputWindow() {
    SetDebugEcho(stderr);
    StopOutputCapture();
    window_.reset();
    if (nowhere_) {
        std::fclose(nowhere_);
    }
}

const std::vector<DebugOutputFigure> &DebugOutputFigures() {
    static const std::vector<DebugOutputFigure> figures = MakeFigures();
    return figures;
}

void RegisterDebugOutputBenchmarks() {
    for (const DebugOutputFigure &figure : DebugOutputFigures()) {
        for (const bool subject : {true, false}) {
            auto run = [&figure, subject](benchmark::State &state) {
                (subject ? figure.prepareSubject : figure.prepareBaseline)();
                TimeSteps(state, subject ? figure.step : figure.BaselineStep());
            };
            auto *benchmark = benchmark::RegisterBenchmark(
                (figure.name + (subject ? "/subject" : "/baseline")).c_str(), run);
            benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
            AddQuartiles(benchmark);
        }
    }
}

} // namespace crv415::bench
