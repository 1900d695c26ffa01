#include "benchmarks.h"

#include "comparison.h"
#include "debugoutput.h"
#include "results.h"
#include "scene.h"
#include "statistics.h"
#include "workloads.h"

#include "usercode/moduleguard.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

namespace crv415::bench {

namespace {

// Service calls take a few nanoseconds, too little for the clock: they are timed in batches.
constexpr int kServiceCallsPerSample = 1000;
// Steps of the guard figure's routine: about as long as a B-spline repaint of the scene, so that
// the watchdog thread, woken when the call starts, has settled into its wait before the call
// ends, as in a repaint.
constexpr int kRoutineSteps = 60000;

// The module routine of the guard's figure: a real call of fixed work, as a module's is.
[[gnu::noipa]] void FixedWorkRoutine() {
    unsigned value = 1;
    for (int i = 0; i < kRoutineSteps; ++i) {
        value = value * 1664525U + 1013904223U;
        benchmark::DoNotOptimize(value);
    }
}

benchmark::internal::Benchmark *Timed(benchmark::internal::Benchmark *benchmark,
                                      benchmark::TimeUnit unit) {
    benchmark->UseRealTime()->Unit(unit);
    AddQuartiles(benchmark);
    return benchmark;
}

// Times every sample (callsPerSample steps) on its own with the monotonic clock and reports
// the run's median per step. On a machine shared with others, a sample that the scheduler
// interrupts lands in the tail instead of moving the figure, as it would move a mean.
template <class Step>
void TimeSteps(benchmark::State &state, Step &&step, int callsPerSample = 1) {
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < callsPerSample; ++i) {
            step();
        }
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double>(end - start).count() / callsPerSample);
    }
    state.counters[kSecondsPerStep] = Median(samples);
}

void RegisterRepaints(Scene &scene) {
    for (const Routine routine : kRoutines) {
        for (const Side side : {Side::Host, Side::Direct}) {
            auto repaint = [&scene, routine, side](benchmark::State &state) {
                scene.Configure(routine, kScenePoints, kSceneTValues);
                QWidget &target = side == Side::Host ? scene.Surface() : scene.Direct();
                TimeSteps(state, [&target] { target.repaint(); });
            };
            Timed(benchmark::RegisterBenchmark(RepaintName(side, routine).c_str(), repaint),
                  benchmark::kMicrosecond);
        }
    }
}

void RegisterDrag(Scene &scene) {
    auto step = [&scene](benchmark::State &state) {
        scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
        Drag drag(scene);
        TimeSteps(state, [&drag] { drag.Step(); });
    };
    Timed(benchmark::RegisterBenchmark(DragStepName().c_str(), step), benchmark::kMicrosecond);

    auto repaint = [&scene](benchmark::State &state) {
        scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
        TimeSteps(state, [&scene] { PostedRepaint(scene); });
    };
    Timed(benchmark::RegisterBenchmark(DragRepaintName().c_str(), repaint),
          benchmark::kMicrosecond);
}

// The repaint and the drag step of every routine with the comparison on; the repaint with it
// off is RepaintName(Side::Host, routine).
void RegisterComparison(Scene &scene) {
    for (const Reference reference : kReferences) {
        for (const Routine routine : kRoutines) {
            auto repaint = [&scene, reference, routine](benchmark::State &state) {
                scene.Configure(routine, kScenePoints, kSceneTValues);
                const Comparing comparing(scene, reference);
                QWidget &surface = scene.Surface();
                TimeSteps(state, [&surface] { surface.repaint(); });
            };
            Timed(benchmark::RegisterBenchmark(CompareRepaintName(reference, routine).c_str(),
                                               repaint),
                  benchmark::kMicrosecond);
            auto step = [&scene, reference, routine](benchmark::State &state) {
                scene.Configure(routine, kScenePoints, kSceneTValues);
                const Comparing comparing(scene, reference);
                Drag drag(scene);
                TimeSteps(state, [&drag] { drag.Step(); });
            };
            Timed(benchmark::RegisterBenchmark(CompareDragName(reference, routine).c_str(), step),
                  benchmark::kMicrosecond);
        }
    }
}

void RegisterServices(Scene &scene) {
    ForEachServiceCall([&scene](Side side, Service service, auto call) {
        auto calls = [&scene, call](benchmark::State &state) {
            scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
            const HostServiceTable *table = HandedTable();
            TimeSteps(
                state, [table, call] { benchmark::DoNotOptimize(call(table)); },
                kServiceCallsPerSample);
        };
        Timed(benchmark::RegisterBenchmark(ServiceName(side, service).c_str(), calls),
              benchmark::kNanosecond);
    });
}

// CallModule around a routine of fixed work, as the window calls a drawing routine, against
// the routine called directly: what the guard adds to one repaint in wall time, the watchdog
// thread's wake-ups and the system calls that callgrind does not count included.
void RegisterGuard() {
    for (const Side side : {Side::Host, Side::Direct}) {
        auto calls = [side](benchmark::State &state) {
            void (*volatile routine)() = FixedWorkRoutine;
            if (side == Side::Host) {
                TimeSteps(state, [routine] { crv415::CallModule(routine); });
            } else {
                TimeSteps(state, [routine] { routine(); });
            }
        };
        Timed(benchmark::RegisterBenchmark(GuardCallName(side).c_str(), calls),
              benchmark::kMicrosecond);
    }
}

void RegisterScaling(Scene &scene) {
    for (const int points : kScalingPoints) {
        for (const int tValues : kScalingTValues) {
            auto repaint = [&scene, points, tValues](benchmark::State &state) {
                scene.Configure(Routine::BSpline, points, tValues);
                QWidget &surface = scene.Surface();
                TimeSteps(state, [&surface] { surface.repaint(); });
            };
            Timed(benchmark::RegisterBenchmark(ScalingName(points, tValues).c_str(), repaint),
                  benchmark::kMicrosecond);
        }
    }
}

std::string SideName(Side side) {
    return side == Side::Host ? "host" : "direct";
}

// The program's own open() of /dev/null and of a missing file, against the C library's, each
// with its close: what noting a module's failed opens costs the program's and the toolkit's
// opens, the system call included.
void RegisterOpens() {
    using OpenFunction = int (*)(const char *, int, ...);
    const auto library = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    for (const auto &[label, path] :
         {std::pair("succeeds", "/dev/null"), std::pair("fails", "/crv415-missing-folder/file")}) {
        for (const Side side : {Side::Host, Side::Direct}) {
            auto opens = [side, library, path = path](benchmark::State &state) {
                const OpenFunction function = side == Side::Host ? &open : library;
                TimeSteps(
                    state,
                    [function, path] {
                        const int descriptor = function(path, O_RDONLY);
                        if (descriptor >= 0) {
                            close(descriptor);
                        }
                    },
                    kServiceCallsPerSample);
            };
            Timed(benchmark::RegisterBenchmark(("open/" + SideName(side) + "/" + label).c_str(),
                                               opens),
                  benchmark::kNanosecond);
        }
    }
}

} // namespace

std::string RepaintName(Side side, Routine routine) {
    return "repaint/" + SideName(side) + "/" + RoutineName(routine);
}

std::string DragStepName() {
    return "drag/step";
}

std::string DragRepaintName() {
    return "drag/repaint";
}

const char *ServiceLabel(Service service) {
    switch (service) {
    case Service::GetPointCount:
        return "GetPointCount";
    case Service::GetTCount:
        return "GetTCount";
    case Service::GetKnots:
        return "GetKnots";
    }
    return "";
}

std::string ServiceName(Side side, Service service) {
    return "service/" + SideName(side) + "/" + ServiceLabel(service);
}

std::string GuardCallName(Side side) {
    return "guard/" + SideName(side) + "/call";
}

std::string ScalingName(int points, int tValues) {
    return "scaling/points:" + std::to_string(points) + "/tvalues:" + std::to_string(tValues);
}

void RegisterBenchmarks(Scene &scene) {
    RegisterRepaints(scene);
    RegisterDrag(scene);
    RegisterComparison(scene);
    RegisterServices(scene);
    RegisterGuard();
    RegisterScaling(scene);
    RegisterOpens();
    RegisterDebugOutputBenchmarks();
}

} // namespace crv415::bench
