// The in-process benchmarks: repaints, the drag step and service calls, each beside its
// baseline, on the offscreen platform. Start-up is measured apart, by crv415_startup_bench.
//
//   crv415_bench [benchmark flags]        time every figure and print the goals table
//   crv415_bench --list-counted           the figures --count takes, one a line
//   crv415_bench --count[=FIGURE] [--iterations=N]
//                                         run one figure, or all, for callgrind (see
//                                         instructioncount.h)
#include "benchmarks.h"
#include "checks.h"
#include "debugoutput.h"
#include "figures.h"
#include "instructioncount.h"
#include "moduleprogram.h"
#include "results.h"
#include "scene.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kDefaultCountIterations = 20;

struct Options {
    bool listCounted = false;
    bool counting = false;
    // Empty for all figures.
    std::string countedFigure;
    int iterations = kDefaultCountIterations;
    // What is left for the benchmark library and the toolkit, argv[0] first.
    std::vector<char *> rest;
};

Options ParseOptions(int argc, char **argv) {
    Options options;
    options.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--list-counted") {
            options.listCounted = true;
        } else if (argument == "--count") {
            options.counting = true;
        } else if (argument.starts_with("--count=")) {
            options.counting = true;
            options.countedFigure = argument.substr(std::string_view("--count=").size());
        } else if (argument.starts_with("--iterations=")) {
            options.iterations = std::atoi(argv[i] + std::string_view("--iterations=").size());
        } else {
            options.rest.push_back(argv[i]);
        }
    }
    return options;
}

// Defaults first, so that the same flags on the command line override them. Repetitions of
// all benchmarks are shuffled together, so that a burst of load from elsewhere on the machine
// falls on subjects and baselines alike instead of on one of them.
std::vector<char *> BenchmarkArguments(const std::vector<char *> &given) {
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=20";
    static char minimumTime[] = "--benchmark_min_time=0.1";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    std::vector<char *> arguments{given.front(), interleaving, repetitions, minimumTime,
                                  aggregatesOnly};
    arguments.insert(arguments.end(), given.begin() + 1, given.end());
    return arguments;
}

} // namespace

int main(int argc, char **argv) {
    Options options = ParseOptions(argc, argv);
    if (options.listCounted) {
        for (const std::string &figure : crv415::bench::CountedFigures()) {
            std::printf("%s\n", figure.c_str());
        }
        return EXIT_SUCCESS;
    }

    // The figures are defined for the offscreen platform, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool counting = options.counting;
    std::vector<char *> arguments = counting ? options.rest : BenchmarkArguments(options.rest);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    if (!counting) {
        benchmark::Initialize(&count, arguments.data());
    }

    QApplication application(count, arguments.data());

    crv415::bench::RunModulesInTheProgram();
    crv415::bench::Scene scene(QStringLiteral(CRV415_REFERENCE_MODULE));
    if (!crv415::bench::CheckSamePictures(scene) || !crv415::bench::CheckRepaintsComplete(scene)) {
        return EXIT_FAILURE;
    }
    const crv415::bench::DebugOutputWindow debugOutput;

    if (counting) {
        if (!crv415::bench::CountInstructions(scene, options.countedFigure, options.iterations)) {
            std::fprintf(stderr, "crv415_bench: no figure %s to count\n",
                         options.countedFigure.c_str());
            return EXIT_FAILURE;
        }
        return EXIT_SUCCESS;
    }

    crv415::bench::RegisterBenchmarks(scene);
    // The library's own report goes to standard error; standard output gets the figures.
    crv415::bench::ResultsReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    crv415::bench::PrintFigures(reporter, stdout);
    return EXIT_SUCCESS;
}
