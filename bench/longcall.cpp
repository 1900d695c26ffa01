// A routine that computes for a second, in the window with its module in a process of its own:
// how long a repaint waits for it before the window takes input again (the window's patience,
// 300 ms), and how late a click is handled while the routine runs on (goal: within 100 ms).
//
//   crv415_longcall_bench [--runs=N]
#include "moduleprogram.h"
#include "scene.h"
#include "startup/firstpaint.h"
#include "statistics.h"

#include "editor/framework.h"
#include "usercode/modulehost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using crv415::bench::LowerQuartile;
using crv415::bench::Median;
using crv415::bench::MonotonicNanoseconds;
using crv415::bench::UpperQuartile;

constexpr int kDefaultRuns = 10;
constexpr int kClicksPerRun = 5;
constexpr double kClickGoalSeconds = 0.100;
constexpr long long kGiveUpNanoseconds = 10'000'000'000;

double SecondsSince(long long start) {
    return static_cast<double>(MonotonicNanoseconds() - start) / 1e9;
}

// Turns the event loop until done() holds; false when it did not within ten seconds.
template <typename Done>
bool TurnUntil(Done done) {
    const long long start = MonotonicNanoseconds();
    while (!done()) {
        if (MonotonicNanoseconds() - start > kGiveUpNanoseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// A click as the window system delivers it: queued, handled when the event loop comes to it.
void PostClick(QWidget &surface, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(
            &surface, new QMouseEvent(type, QPointF(at), surface.mapToGlobal(QPointF(at)),
                                      Qt::LeftButton, held, Qt::NoModifier));
    }
}

void Print(const char *what, const std::vector<double> &seconds) {
    std::printf("%-44s %7.1f [%.1f..%.1f] ms, longest %.1f ms\n", what, Median(seconds) * 1e3,
                LowerQuartile(seconds) * 1e3, UpperQuartile(seconds) * 1e3,
                *std::max_element(seconds.begin(), seconds.end()) * 1e3);
}

} // namespace

int main(int argc, char **argv) {
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        runs = argument.starts_with("--runs=") ? std::atoi(argv[i] + std::strlen("--runs=")) : 0;
    }
    if (runs < 1) {
        std::fprintf(stderr, "usage: crv415_longcall_bench [--runs=N]\n");
        return EXIT_FAILURE;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    crv415::bench::RunModulesInTheProgram();
    crv415::bench::Scene scene(QStringLiteral(CRV415_SLOW_MODULE));
    scene.Configure(crv415::bench::Routine::Nli, 5, 100);
    TfrmCRV415 &window = scene.Window();
    const auto returned = [&window] { return !window.Host().Running(); };
    if (!TurnUntil(returned)) {
        std::fprintf(stderr, "crv415_longcall_bench: the routine never returned\n");
        return EXIT_FAILURE;
    }

    std::vector<double> waits;
    std::vector<double> clicks;
    for (int run = 0; run < runs; ++run) {
        // A session the routine has not drawn yet, so that the repaint calls it again.
        window.Points().points.back().Y += 1;
        const long long start = MonotonicNanoseconds();
        scene.Surface().repaint();
        waits.push_back(SecondsSince(start));
        for (int click = 0; click < kClicksPerRun && window.Host().Running(); ++click) {
            const size_t before = window.Points().points.size();
            const long long posted = MonotonicNanoseconds();
            PostClick(scene.Surface(), QPoint(300 + 40 * click, 450 + 10 * run));
            if (!TurnUntil([&] { return window.Points().points.size() > before; })) {
                std::fprintf(stderr, "crv415_longcall_bench: a click was never handled\n");
                return EXIT_FAILURE;
            }
            clicks.push_back(SecondsSince(posted));
            const long long pause = MonotonicNanoseconds();
            TurnUntil([pause] { return MonotonicNanoseconds() - pause > 50'000'000; });
        }
        if (!TurnUntil(returned)) {
            std::fprintf(stderr, "crv415_longcall_bench: the routine never returned\n");
            return EXIT_FAILURE;
        }
        // The clicks changed the session: its picture is drawn by one more call, waited for.
        TurnUntil(returned);
    }

    std::printf("A routine computing for 1 s, %d runs (median [quartiles])\n", runs);
    Print("repaint, until the window takes input again", waits);
    Print("a click while the routine runs, until handled", clicks);
    const double longest = *std::max_element(clicks.begin(), clicks.end());
    std::printf("clicks handled within %.0f ms (goal): %s\n", kClickGoalSeconds * 1e3,
                longest <= kClickGoalSeconds ? "met" : "MISSED");
    return EXIT_SUCCESS;
}
