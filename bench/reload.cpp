// Reload of the module while the program runs, from the moment the new file is complete (the
// watcher's settle time is over and it calls the reload) to the end of the new module's first
// repaint, on the benchmark scene; and what the program's resident memory grows by over the
// reloads. Start-up, which the reload time is held against, is measured by
// crv415_startup_bench in the same run of scripts/bench.
//
// Then the module's process ended from outside (SIGKILL) between calls, from the kill to the
// end of the first repaint of the process started in its place: the window notices the end,
// reports it, starts the module again and repaints, as after any end of the module's process.
//
//   crv415_reload_bench [--reloads=N] [--ends=N] [--session=FILE] [--median-to=FILE]
//
// --session writes the benchmark scene as a session file (for the render figure);
// --median-to writes the median reload time in seconds, one number, for the start-up launcher.
#include "benchmarks.h"
#include "moduleprogram.h"
#include "residentmemory.h"
#include "scene.h"
#include "startup/firstpaint.h"
#include "statistics.h"

#include "editor/framework.h"
#include "usercode/modulehost.h"
#include "usercode/moduleprocess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using crv415::bench::LowerQuartile;
using crv415::bench::Median;
using crv415::bench::MonotonicNanoseconds;
using crv415::bench::ResidentKiB;
using crv415::bench::UpperQuartile;

constexpr int kDefaultReloads = 100;
constexpr int kDefaultEnds = 20;
constexpr int kWarmUpReloads = 3;
constexpr double kMemoryGoalMiB = 4.0;
constexpr double kProcessEndGoalSeconds = 0.150;
constexpr int kProcessEndTimeoutMilliseconds = 5000;

// One reload and the repaint it asks for; the seconds it took, or a negative number when the
// reload failed or painted nothing.
double TimedReload(crv415::bench::Scene &scene) {
    const crv415::bench::PaintCounter paints(scene.Surface());
    const long long start = MonotonicNanoseconds();
    const bool reloaded = scene.Window().ReloadUserCode();
    crv415::bench::Scene::CompletePendingPaints();
    const long long end = MonotonicNanoseconds();
    if (!reloaded || paints.Count() == 0) {
        return -1.0;
    }
    return static_cast<double>(end - start) * 1e-9;
}

// The process the window's module runs in; 0 when it runs in none.
qint64 ModuleProcessId(crv415::bench::Scene &scene) {
    const auto *process =
        dynamic_cast<const crv415::ModuleProcess *>(scene.Window().Host().Module());
    return process ? process->ProcessId() : 0;
}

// Notes the first paint of the drawing area once the module runs in another process than the
// one ended.
class PaintAfterRestart : public QObject {
public:
    PaintAfterRestart(crv415::bench::Scene &scene, qint64 ended) : scene_(scene), ended_(ended) {
        scene_.Surface().installEventFilter(this);
    }
    ~PaintAfterRestart() override { scene_.Surface().removeEventFilter(this); }
    PaintAfterRestart(const PaintAfterRestart &) = delete;
    PaintAfterRestart &operator=(const PaintAfterRestart &) = delete;

    bool Seen() const { return seen_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && scene_.Window().Host().userCodeLoaded) {
            const qint64 now = ModuleProcessId(scene_);
            seen_ = seen_ || (now != 0 && now != ended_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    crv415::bench::Scene &scene_;
    qint64 ended_;
    bool seen_ = false;
};

// The module's process killed between calls, to the end of the first repaint after the window
// started the module again; the seconds, or a negative number when no new process painted.
// The event loop runs until then, as the window's does: the end is noticed on the channel.
double TimedProcessEnd(crv415::bench::Scene &scene) {
    const qint64 ended = ModuleProcessId(scene);
    if (ended == 0) {
        return -1.0;
    }
    const PaintAfterRestart painted(scene, ended);
    QElapsedTimer patience;
    patience.start();
    const long long start = MonotonicNanoseconds();
    kill(static_cast<pid_t>(ended), SIGKILL);
    while (!painted.Seen() && patience.elapsed() < kProcessEndTimeoutMilliseconds) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        crv415::bench::Scene::CompletePendingPaints();
    }
    const long long end = MonotonicNanoseconds();
    // A module that ends its process twice within ten seconds as it starts stays stopped; a
    // reload, as the user's File > Reload Module, lifts that, so each end starts afresh.
    scene.Window().ReloadUserCode();
    crv415::bench::Scene::CompletePendingPaints();
    return painted.Seen() ? static_cast<double>(end - start) * 1e-9 : -1.0;
}

} // namespace

int main(int argc, char **argv) {
    int reloads = kDefaultReloads;
    int ends = kDefaultEnds;
    QString session;
    std::string medianFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--reloads=")) {
            reloads = std::atoi(argv[i] + std::strlen("--reloads="));
        } else if (argument.starts_with("--ends=")) {
            ends = std::atoi(argv[i] + std::strlen("--ends="));
        } else if (argument.starts_with("--session=")) {
            session = QString::fromLocal8Bit(argv[i] + std::strlen("--session="));
        } else if (argument.starts_with("--median-to=")) {
            medianFile = argv[i] + std::strlen("--median-to=");
        } else {
            reloads = 0;
        }
    }
    if (reloads < 1 || ends < 0) {
        std::fprintf(stderr, "usage: crv415_reload_bench [--reloads=N] [--ends=N] "
                             "[--session=FILE] [--median-to=FILE]\n");
        return EXIT_FAILURE;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    crv415::bench::RunModulesInTheProgram();
    crv415::bench::Scene scene(QStringLiteral(CRV415_REFERENCE_MODULE));
    scene.Configure(crv415::bench::Routine::BSpline, crv415::bench::kScenePoints,
                    crv415::bench::kSceneTValues);
    if (!session.isEmpty() && !scene.Window().Document().Save(session)) {
        return EXIT_FAILURE;
    }

    for (int i = 0; i < kWarmUpReloads; ++i) {
        if (TimedReload(scene) < 0) {
            std::fprintf(stderr, "crv415_reload_bench: the reference module did not reload\n");
            return EXIT_FAILURE;
        }
    }
    const long before = ResidentKiB();
    std::vector<double> seconds;
    seconds.reserve(static_cast<std::size_t>(reloads));
    for (int i = 0; i < reloads; ++i) {
        const double taken = TimedReload(scene);
        if (taken < 0) {
            std::fprintf(stderr, "crv415_reload_bench: the reference module did not reload\n");
            return EXIT_FAILURE;
        }
        seconds.push_back(taken);
    }
    const long after = ResidentKiB();

    std::printf("\nReload of the reference module to its first repaint of the "
                "benchmark scene, "
                "%d reloads (median [quartiles])\n",
                reloads);
    std::printf("reload + repaint        %8.2f [%.2f..%.2f] ms\n", Median(seconds) * 1e3,
                LowerQuartile(seconds) * 1e3, UpperQuartile(seconds) * 1e3);
    const double growthMiB = static_cast<double>(after - before) / 1024.0;
    std::printf("resident memory (VmRSS) %8.1f MiB before, %.1f MiB after: %+.1f "
                "MiB over %d "
                "reloads (goal <= +%.0f MiB): %s\n",
                static_cast<double>(before) / 1024.0, static_cast<double>(after) / 1024.0,
                growthMiB, reloads, kMemoryGoalMiB, growthMiB <= kMemoryGoalMiB ? "met" : "MISSED");

    if (ends > 0) {
        std::vector<double> endSeconds;
        for (int i = 0; i < ends; ++i) {
            const double taken = TimedProcessEnd(scene);
            if (taken < 0) {
                std::fprintf(stderr, "crv415_reload_bench: the module was not started again\n");
                return EXIT_FAILURE;
            }
            endSeconds.push_back(taken);
        }
        std::printf("\nThe module's process killed between calls, to the first repaint of the "
                    "process started in its place, %d ends (median [quartiles])\n",
                    ends);
        std::printf("end + restart + repaint %8.2f [%.2f..%.2f] ms (goal <= %.0f ms): %s\n",
                    Median(endSeconds) * 1e3, LowerQuartile(endSeconds) * 1e3,
                    UpperQuartile(endSeconds) * 1e3, kProcessEndGoalSeconds * 1e3,
                    Median(endSeconds) <= kProcessEndGoalSeconds ? "met" : "MISSED");
    }

    if (!medianFile.empty()) {
        QFile out(QString::fromStdString(medianFile));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(QByteArray::number(Median(seconds), 'g', 9) + '\n') < 0) {
            std::fprintf(stderr, "crv415_reload_bench: cannot write %s\n", medianFile.c_str());
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
