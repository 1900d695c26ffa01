#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace crv415::bench {

// The counter each benchmark reports: the median time of one step in its run, in seconds.
inline constexpr const char *kSecondsPerStep = "step";

// One benchmark over all its repetitions: the statistics of the runs' medians, in seconds.
struct Measurement {
    double median = 0.0;
    double lower = 0.0; // first quartile
    double upper = 0.0; // third quartile
};

// The console report, keeping each benchmark's median and quartiles for the figures.
class ResultsReporter : public benchmark::ConsoleReporter {
public:
    ResultsReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run> &runs) override;

    std::optional<Measurement> Find(const std::string &name) const;

private:
    std::map<std::string, Measurement> results_;
};

// Adds the quartiles to a benchmark's statistics, under the names the reporter reads.
void AddQuartiles(benchmark::internal::Benchmark *benchmark);

} // namespace crv415::bench
