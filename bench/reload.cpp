// Reload of the module while the program runs, from the moment the new file is complete (the
// watcher's settle time is over and it calls the reload) to the end of the new module's first
// repaint, on the benchmark scene; and what the program's resident memory grows by over the
// reloads. Start-up, which the reload time is held against, is measured by
// crv415_startup_bench in the same run of scripts/bench.
//
//   crv415_reload_bench [--reloads=N] [--session=FILE] [--median-to=FILE]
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

#include <QApplication>
#include <QFile>
#include <QWidget>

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
constexpr int kWarmUpReloads = 3;
constexpr double kMemoryGoalMiB = 4.0;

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

} // namespace

int main(int argc, char **argv) {
    int reloads = kDefaultReloads;
    QString session;
    std::string medianFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--reloads=")) {
            reloads = std::atoi(argv[i] + std::strlen("--reloads="));
        } else if (argument.starts_with("--session=")) {
            session = QString::fromLocal8Bit(argv[i] + std::strlen("--session="));
        } else if (argument.starts_with("--median-to=")) {
            medianFile = argv[i] + std::strlen("--median-to=");
        } else {
            reloads = 0;
        }
    }
    if (reloads < 1) {
        std::fprintf(stderr, "usage: crv415_reload_bench [--reloads=N] [--session=FILE] "
                             "[--median-to=FILE]\n");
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
