/*
 * Picks the median and quartiles of the per-step counter out of the aggregate runs that Google
 * Benchmark reports, while the console table is still printed. AddQuartiles has to be applied to a
 * benchmark before it runs, or its quartiles stay 0.
 */
#include "results.h"

#include "statistics.h"

namespace crv415::bench {

namespace {

constexpr const char *kLowerQuartile = "p25";
constexpr const char *kUpperQuartile = "p75";

} // namespace

void ResultsReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        const auto step = run.counters.find(kSecondsPerStep);
        if (run.run_type != Run::RT_Aggregate || run.error_occurred || step == run.counters.end()) {
            continue;
        }
        const double seconds = step->second.value;
        // The key leaves out the benchmark's arguments, so variants of one function share an entry
        // and the last one reported wins.
        Measurement &measurement = results_[run.run_name.function_name];
        if (run.aggregate_name == "median") {
            measurement.median = seconds;
        } else if (run.aggregate_name == kLowerQuartile) {
            measurement.lower = seconds;
        } else if (run.aggregate_name == kUpperQuartile) {
            measurement.upper = seconds;
        }
    }
}

std::optional<Measurement> ResultsReporter::Find(const std::string &name) const {
    const auto found = results_.find(name);
    // A median still at its default 0 counts as no result, even if quartiles arrived.
    if (found == results_.end() || found->second.median <= 0.0) {
        return std::nullopt;
    }
    return found->second;
}

void AddQuartiles(benchmark::internal::Benchmark *benchmark) {
    benchmark->ComputeStatistics(kLowerQuartile, LowerQuartile);
    benchmark->ComputeStatistics(kUpperQuartile, UpperQuartile);
}

} // namespace crv415::bench
