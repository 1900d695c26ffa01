#include "instructioncount.h"

#include "benchmarks.h"
#include "comparison.h"
#include "debugoutput.h"
#include "scene.h"
#include "snapshotreads.h"
#include "workloads.h"

#include "usercode/moduleguard.h"
#include "usercode/servicehost.h"
#include "usercode/snapshotservices.h"

#include <benchmark/benchmark.h>

#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

// The markers: never inlined, merged or cloned, so that callgrind sees each call of each.
extern "C" {

[[gnu::noipa]] void crv415_count_warmup(const std::function<void()> &step, int iterations) {
    for (int i = 0; i < iterations; ++i) {
        step();
    }
}

[[gnu::noipa]] void crv415_count_subject(const std::function<void()> &step, int iterations) {
    for (int i = 0; i < iterations; ++i) {
        step();
    }
}

[[gnu::noipa]] void crv415_count_baseline(const std::function<void()> &step, int iterations) {
    for (int i = 0; i < iterations; ++i) {
        step();
    }
}

[[gnu::noipa]] void crv415_count_loop(const std::function<void()> &step, int iterations) {
    for (int i = 0; i < iterations; ++i) {
        step();
    }
}

// A module routine for the guard's figures: a real call, as a module's is.
[[gnu::noipa]] void crv415_guard_empty_routine() {}

} // extern "C"

namespace crv415::bench {

namespace {

// Steps run before counting, so that caches and buffers have settled.
constexpr int kWarmUp = 3;
// Service calls are so short that they need more steps than the rest.
constexpr int kServiceFactor = 100;

// Service scopes per guarded call in the scope figure: enough that the cost of the call itself,
// the same in subject and baseline, does not drown the difference.
constexpr int kScopesPerCall = 100;

enum class Role { Subject, Baseline, Loop };

const char *RoleName(Role role) {
    switch (role) {
    case Role::Subject:
        return "subject";
    case Role::Baseline:
        return "baseline";
    case Role::Loop:
        return "loop";
    }
    return "";
}

void Count(const std::string &figure, Role role, const std::function<void()> &step,
           int iterations) {
    std::printf("%s %s %d\n", figure.c_str(), RoleName(role), iterations);
    std::fflush(stdout);
    crv415_count_warmup(step, kWarmUp);
    switch (role) {
    case Role::Subject:
        crv415_count_subject(step, iterations);
        break;
    case Role::Baseline:
        crv415_count_baseline(step, iterations);
        break;
    case Role::Loop:
        crv415_count_loop(step, iterations);
        break;
    }
}

std::string RepaintFigure(Routine routine) {
    return std::string("repaint/") + RoutineName(routine);
}

std::string ServiceFigure(Service service) {
    return std::string("service/") + ServiceLabel(service);
}

std::string ModuleProcessServiceFigure(Service service) {
    return std::string("service/module-process/") + ServiceLabel(service);
}

void CountRepaint(Scene &scene, Routine routine, int iterations) {
    const std::string figure = RepaintFigure(routine);
    scene.Configure(routine, kScenePoints, kSceneTValues);
    Count(
        figure, Role::Subject, [&scene] { scene.Surface().repaint(); }, iterations);
    Count(
        figure, Role::Baseline, [&scene] { scene.Direct().repaint(); }, iterations);
}

void CountDrag(Scene &scene, int iterations) {
    scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
    {
        Drag drag(scene);
        Count(
            "drag", Role::Subject, [&drag] { drag.Step(); }, iterations);
    }
    scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
    Count(
        "drag", Role::Baseline, [&scene] { PostedRepaint(scene); }, iterations);
}

// A repaint with the comparison on, against the same repaint with it off.
void CountComparison(Scene &scene, Reference reference, Routine routine, int iterations) {
    const std::string figure = CompareFigure(reference, routine);
    scene.Configure(routine, kScenePoints, kSceneTValues);
    {
        const Comparing comparing(scene, reference);
        Count(
            figure, Role::Subject, [&scene] { scene.Surface().repaint(); }, iterations);
    }
    Count(
        figure, Role::Baseline, [&scene] { scene.Surface().repaint(); }, iterations);
}

// A drag step with the comparison on, against the same step with it off.
void CountComparisonDrag(Scene &scene, Reference reference, Routine routine, int iterations) {
    const std::string figure = CompareDragFigure(reference, routine);
    scene.Configure(routine, kScenePoints, kSceneTValues);
    {
        const Comparing comparing(scene, reference);
        Drag drag(scene);
        Count(
            figure, Role::Subject, [&drag] { drag.Step(); }, iterations);
    }
    scene.Configure(routine, kScenePoints, kSceneTValues);
    Drag drag(scene);
    Count(
        figure, Role::Baseline, [&drag] { drag.Step(); }, iterations);
}

void CountService(Scene &scene, Service counted, int iterations) {
    scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
    const HostServiceTable *table = HandedTable();
    ForEachServiceCall([&](Side side, Service service, auto call) {
        if (service == counted) {
            Count(
                ServiceFigure(service), side == Side::Host ? Role::Subject : Role::Baseline,
                [table, call] { benchmark::DoNotOptimize(call(table)); },
                iterations * kServiceFactor);
        }
    });
}

// A service call as the module's process answers it: through the table, from the snapshot the
// window hands over with each call (SnapshotServices, as ServeModule sets it), inside a guarded
// call as a module's routine makes it (so the service's scope is entered), against a plain
// function reading the same snapshot in the same guarded call.
struct GuardedCount {
    std::string figure;
    Role role;
    std::function<void()> step;
    int iterations;
};

void CountInsideGuard(void *counting) {
    const auto &count = *static_cast<const GuardedCount *>(counting);
    Count(count.figure, count.role, count.step, count.iterations);
}

void CountModuleProcessService(Scene &scene, Service counted, int iterations) {
    scene.Configure(Routine::BSpline, kScenePoints, kSceneTValues);
    ServiceSnapshot snapshot = TakeSnapshot(*CurrentServiceHost());
    SnapshotServices host;
    host.Begin(snapshot, true);
    const ScopedServiceHost serving(&host);
    const HostServiceTable *table = HandedTable();
    std::function<void()> subject;
    std::function<void()> baseline;
    switch (counted) {
    case Service::GetPointCount:
        subject = [table] { benchmark::DoNotOptimize(table->GetPointCount()); };
        baseline = [&snapshot] { benchmark::DoNotOptimize(SnapshotPointCount(snapshot)); };
        break;
    case Service::GetTCount:
        subject = [table] { benchmark::DoNotOptimize(table->GetTCount()); };
        baseline = [&snapshot] { benchmark::DoNotOptimize(SnapshotTCount(snapshot)); };
        break;
    case Service::GetKnots:
        subject = [table] { benchmark::DoNotOptimize(table->GetKnots()); };
        baseline = [&snapshot] { benchmark::DoNotOptimize(SnapshotKnots(snapshot)); };
        break;
    }
    const std::string figure = ModuleProcessServiceFigure(counted);
    GuardedCount count{figure, Role::Subject, subject, iterations * kServiceFactor};
    crv415::CallModule(CountInsideGuard, &count);
    count = {figure, Role::Baseline, baseline, iterations * kServiceFactor};
    crv415::CallModule(CountInsideGuard, &count);
}

// The guard around one call: CallModule on an empty routine, as the window calls a drawing
// routine, against the same routine called directly. Callgrind counts every thread, so the
// watchdog's arming and disarming are in the subject.
void CountGuardCall(int iterations) {
    void (*volatile routine)() = crv415_guard_empty_routine;
    Count(
        "guard/call", Role::Subject, [&routine] { crv415::CallModule(routine); },
        iterations * kServiceFactor);
    Count(
        "guard/call", Role::Baseline, [&routine] { routine(); }, iterations * kServiceFactor);
}

[[gnu::noipa]] void EnterScopes(void *) {
    for (int i = 0; i < kScopesPerCall; ++i) {
        const crv415::ServiceScope scope;
        benchmark::ClobberMemory();
    }
}

[[gnu::noipa]] void EnterNoScopes(void *) {
    for (int i = 0; i < kScopesPerCall; ++i) {
        benchmark::ClobberMemory();
    }
}

// The scope every host service holds, entered inside a guarded call as a service is: one
// guarded call with kScopesPerCall scopes against the same call with none.
void CountGuardScope(int iterations) {
    Count(
        "guard/scope", Role::Subject, [] { crv415::CallModule(EnterScopes, nullptr); }, iterations);
    Count(
        "guard/scope", Role::Baseline, [] { crv415::CallModule(EnterNoScopes, nullptr); },
        iterations);
}

void CloseIfOpened(int descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

// The program's own open(), which every open of the program and the toolkit reaches, against
// the C library's, each with its close: what noting a module's failed opens costs an open that
// succeeds and one that fails outside a module's call. Callgrind counts no instruction of the
// kernel's, so the difference is all there is to see.
void CountOpen(const char *figure, const char *path, int iterations) {
    using OpenFunction = int (*)(const char *, int, ...);
    const auto library = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    Count(
        figure, Role::Subject, [path] { CloseIfOpened(open(path, O_RDONLY)); },
        iterations * kServiceFactor);
    Count(
        figure, Role::Baseline, [library, path] { CloseIfOpened(library(path, O_RDONLY)); },
        iterations * kServiceFactor);
}

const char *const kOpenFigures[][2] = {{"open/succeeds", "/dev/null"},
                                       {"open/fails", "/crv415-missing-folder/file"}};

void CountScaling(Scene &scene, int points, int tValues, int iterations) {
    scene.Configure(Routine::BSpline, points, tValues);
    Count(
        ScalingName(points, tValues), Role::Subject, [&scene] { scene.Surface().repaint(); },
        iterations);
}

void CountDebugOutput(const DebugOutputFigure &figure, int iterations) {
    const int steps = std::max(1, iterations / figure.stepDivisor);
    figure.prepareSubject();
    Count(figure.name, Role::Subject, figure.step, steps);
    figure.prepareBaseline();
    Count(figure.name, Role::Baseline, figure.BaselineStep(), steps);
}

} // namespace

std::vector<std::string> CountedFigures() {
    std::vector<std::string> figures;
    for (const Routine routine : kRoutines) {
        figures.push_back(RepaintFigure(routine));
    }
    figures.emplace_back("drag");
    for (const Reference reference : kReferences) {
        for (const Routine routine : kRoutines) {
            figures.push_back(CompareFigure(reference, routine));
        }
    }
    for (const Reference reference : kReferences) {
        for (const Routine routine : kRoutines) {
            figures.push_back(CompareDragFigure(reference, routine));
        }
    }
    for (const Service service : kServices) {
        figures.push_back(ServiceFigure(service));
    }
    for (const Service service : kServices) {
        figures.push_back(ModuleProcessServiceFigure(service));
    }
    figures.emplace_back("guard/call");
    figures.emplace_back("guard/scope");
    for (const auto &[figure, path] : kOpenFigures) {
        figures.emplace_back(figure);
    }
    for (const int points : kScalingPoints) {
        for (const int tValues : kScalingTValues) {
            figures.push_back(ScalingName(points, tValues));
        }
    }
    for (const DebugOutputFigure &debug : DebugOutputFigures()) {
        figures.push_back(debug.name);
    }
    return figures;
}

bool CountInstructions(Scene &scene, const std::string &figure, int iterations) {
    const bool all = figure.empty();
    bool found = false;
    Count(
        "loop", Role::Loop, [] {}, iterations);
    for (const Routine routine : kRoutines) {
        if (all || figure == RepaintFigure(routine)) {
            CountRepaint(scene, routine, iterations);
            found = true;
        }
    }
    if (all || figure == "drag") {
        CountDrag(scene, iterations);
        found = true;
    }
    for (const Reference reference : kReferences) {
        for (const Routine routine : kRoutines) {
            if (all || figure == CompareFigure(reference, routine)) {
                CountComparison(scene, reference, routine, iterations);
                found = true;
            }
        }
    }
    for (const Reference reference : kReferences) {
        for (const Routine routine : kRoutines) {
            if (all || figure == CompareDragFigure(reference, routine)) {
                CountComparisonDrag(scene, reference, routine, iterations);
                found = true;
            }
        }
    }
    for (const Service service : kServices) {
        if (all || figure == ServiceFigure(service)) {
            CountService(scene, service, iterations);
            found = true;
        }
    }
    for (const Service service : kServices) {
        if (all || figure == ModuleProcessServiceFigure(service)) {
            CountModuleProcessService(scene, service, iterations);
            found = true;
        }
    }
    if (all || figure == "guard/call") {
        CountGuardCall(iterations);
        found = true;
    }
    if (all || figure == "guard/scope") {
        CountGuardScope(iterations);
        found = true;
    }
    for (const auto &[name, path] : kOpenFigures) {
        if (all || figure == name) {
            CountOpen(name, path, iterations);
            found = true;
        }
    }
    for (const int points : kScalingPoints) {
        for (const int tValues : kScalingTValues) {
            if (all || figure == ScalingName(points, tValues)) {
                CountScaling(scene, points, tValues, iterations);
                found = true;
            }
        }
    }
    for (const DebugOutputFigure &debug : DebugOutputFigures()) {
        if (all || figure == debug.name) {
            CountDebugOutput(debug, iterations);
            found = true;
        }
    }
    return found;
}

} // namespace crv415::bench
