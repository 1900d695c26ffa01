// The module in a process of its own against the same module in this process: each of the six
// reference routines at 65 points called both ways with the same state, and the round trip
// alone (a request of the same size to a routine that returns at once). The services' changes
// and drawing calls are applied to a host that only keeps them, so the figures hold no pixels.
//
//   crv415_process_bench [benchmark flags]
#include "scene.h"

#include "core/algorithms.h"
#include "usercode/guardedmodule.h"
#include "usercode/hostservices.h"
#include "usercode/moduleprocess.h"
#include "usercode/snapshotservices.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

using crv415::LoadedModule;

constexpr int kPoints = 65;
// Past the six: the module's process answers at once, with an empty record.
constexpr size_t kNoRoutine = crv415::kAlgorithmCount;

// The window's state as the benchmark scene holds it.
const crv415::ServiceSnapshot &State() {
    static const crv415::ServiceSnapshot snapshot = [] {
        crv415::ServiceSnapshot state;
        state.points = crv415::bench::ScenePoints(kPoints);
        state.tCount = 100;
        state.kCount = 5;
        state.degree = 3;
        state.tShell = 50;
        state.displayShells = true;
        state.displayPolyline = true;
        state.palette = {0, 0xFF0000, 0xFF, 0xFF, 0, 0, 0xF0F0F0, 0, 0};
        state.area = QSize(800, 577);
        return state;
    }();
    return snapshot;
}

// A host that keeps what a call hands back, started again before each call.
crv415::SnapshotServices &Host() {
    static crv415::SnapshotServices host;
    return host;
}

LoadedModule &Module(bool ownProcess) {
    static std::unique_ptr<LoadedModule> modules[2];
    std::unique_ptr<LoadedModule> &module = modules[ownProcess ? 1 : 0];
    if (!module) {
        QString reason;
        const QString path = QStringLiteral(CRV415_REFERENCE_MODULE);
        if (ownProcess) {
            module = crv415::ModuleProcess::Load(path, &reason);
        } else {
            module = crv415::GuardedModule::Load(path, &reason);
        }
        if (!module) {
            std::fprintf(stderr, "cannot load %s: %s\n", CRV415_REFERENCE_MODULE,
                         qPrintable(reason));
            std::exit(1);
        }
        module->CallUserInit();
    }
    return *module;
}

void Call(benchmark::State &state, size_t routine, bool ownProcess) {
    LoadedModule &module = Module(ownProcess);
    crv415::SnapshotServices &host = Host();
    crv415::ModuleReply reply;
    for (auto _ : state) {
        host.Begin(State(), true);
        module.CallRoutine(routine);
        reply = host.Finish();
        benchmark::DoNotOptimize(reply);
    }
    // What one call records, as the reply carries it.
    state.counters["calls"] = double(reply.calls.size());
    state.counters["points"] = double(reply.points.size());
}

void Register() {
    for (size_t routine = 0; routine < crv415::kAlgorithmCount; ++routine) {
        const std::string name = crv415::kBuiltInAlgorithms[routine].name;
        for (const bool ownProcess : {false, true}) {
            benchmark::RegisterBenchmark(
                (name + (ownProcess ? "/own process" : "/in process")).c_str(),
                [routine, ownProcess](benchmark::State &state) {
                    Call(state, routine, ownProcess);
                })
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("round trip (65 points, empty reply)",
                                 [](benchmark::State &state) { Call(state, kNoRoutine, true); })
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    crv415::ModuleProcess::SetProgram(QStringLiteral(CRV415_MODULE_PROCESS_PROGRAM));
    crv415::SetServiceHost(&Host());
    crv415::StoreHostServices();
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
