#include "debugoutput.h"

#include "results.h"
#include "scene.h"
#include "statistics.h"

#include "debugoutput/debugecho.h"
#include "debugoutput/tfrmdebugmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QWindow>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace crv415::bench {

namespace {

constexpr std::array<int, 3> kHeldLines{1000, 10000, 100000};
constexpr int kFloodLines = 20000;
constexpr int kFloodDivisor = 10;
constexpr double kLineGoal = 1.5;
constexpr double kFloodGoal = 2.0;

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

void Start(bool shown, bool newestAtTop, int heldLines) {
    TfrmDebugMain &window = *frmDebugMain;
    window.btnClear->click();
    window.SetNewestAtTop(newestAtTop);
    SetShown(window, shown);
    for (int i = 0; i < heldLines; ++i) {
        PostSample();
    }
    Scene::CompletePendingPaints();
}

void PostOneLine() {
    PostSample();
    Scene::CompletePendingPaints();
}

void Flood() {
    for (int i = 0; i < kFloodLines; ++i) {
        PostSample();
    }
    Scene::CompletePendingPaints();
}

std::vector<DebugOutputFigure> MakeFigures() {
    std::vector<DebugOutputFigure> figures;
    for (const bool top : {true, false}) {
        for (const int held : kHeldLines) {
            figures.push_back({std::string("debug/") + (top ? "top" : "bottom") +
                                   "/lines:" + std::to_string(held),
                               [top, held] { Start(true, top, held); },
                               [top] { Start(true, top, 0); }, PostOneLine, 1, kLineGoal});
        }
    }
    figures.push_back({"debug/flood", [] { Start(true, true, 0); },
                       [] { Start(false, true, 0); }, Flood, kFloodDivisor, kFloodGoal});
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

DebugOutputWindow::DebugOutputWindow()
    : nowhere_(std::fopen("/dev/null", "w")), window_(std::make_unique<TfrmDebugMain>()) {
    SetDebugEcho(nowhere_);
}

DebugOutputWindow::~DebugOutputWindow() {
    SetDebugEcho(stderr);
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
                TimeSteps(state, figure.step);
            };
            auto *benchmark = benchmark::RegisterBenchmark(
                (figure.name + (subject ? "/subject" : "/baseline")).c_str(), run);
            benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
            AddQuartiles(benchmark);
        }
    }
}

} // namespace crv415::bench
