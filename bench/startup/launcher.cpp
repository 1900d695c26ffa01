// Start-up of crv415 beside an empty Qt Widgets program, the baseline its goals refer to:
// from the moment the launcher starts a process to its first paint, and the process's peak
// memory until then. A third program, the empty window showing one line of text, tells how
// much of the difference any window with text pays. All three end themselves at their first
// paint, writing the monotonic clock to standard output.
//
//   crv415_startup_bench [--runs=N] [PROGRAM BASELINE TEXT_REFERENCE]
//
// The programs run in turn, after a few runs of each that are not counted, so that slow
// moments on a shared machine fall on all of them.
#include "../statistics.h"
#include "firstpaint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using crv415::bench::LowerQuartile;
using crv415::bench::Median;
using crv415::bench::MonotonicNanoseconds;
using crv415::bench::UpperQuartile;

constexpr int kDefaultRuns = 20;
constexpr int kWarmUpRuns = 3;
constexpr int kTimeoutMilliseconds = 30000;
constexpr double kTimeGoal = 1.3;
constexpr double kMemoryGoalMiB = 8.0;

struct Run {
    double seconds = 0.0;
    double peakMiB = 0.0;
};

[[noreturn]] void StartChild(const char *program, int output) {
    dup2(output, STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(program, program, static_cast<char *>(nullptr));
    _exit(127);
}

// Reads the child's output until it closes it or the time is up.
std::optional<std::string> ReadAll(int input) {
    std::string text;
    char buffer[256];
    pollfd waiting{input, POLLIN, 0};
    while (true) {
        const int ready = poll(&waiting, 1, kTimeoutMilliseconds);
        if (ready <= 0) {
            return std::nullopt;
        }
        const ssize_t got = read(input, buffer, sizeof buffer);
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::optional<Run> Measure(const char *program) {
    int channel[2];
    if (pipe(channel) != 0) {
        return std::nullopt;
    }
    const long long start = MonotonicNanoseconds();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        StartChild(program, channel[1]);
    }
    close(channel[1]);
    const std::optional<std::string> output = child > 0 ? ReadAll(channel[0]) : std::nullopt;
    close(channel[0]);
    if (child < 0) {
        return std::nullopt;
    }
    if (!output) {
        kill(child, SIGKILL);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!output || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || output->empty()) {
        std::fprintf(stderr, "crv415_startup_bench: %s did not report a first paint\n", program);
        return std::nullopt;
    }
    Run run;
    run.seconds = static_cast<double>(std::atoll(output->c_str()) - start) * 1e-9;
    // ru_maxrss is in kibibytes on Linux.
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

struct Series {
    std::vector<double> seconds;
    std::vector<double> peakMiB;
};

void PrintRow(const char *name, const Series &series) {
    std::printf("%-22s  %8.1f [%.1f..%.1f] ms   %6.1f [%.1f..%.1f] MiB\n", name,
                Median(series.seconds) * 1e3, LowerQuartile(series.seconds) * 1e3,
                UpperQuartile(series.seconds) * 1e3, Median(series.peakMiB),
                LowerQuartile(series.peakMiB), UpperQuartile(series.peakMiB));
}

} // namespace

int main(int argc, char **argv) {
    int runs = kDefaultRuns;
    std::vector<const char *> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--runs=")) {
            runs = std::atoi(argv[i] + std::strlen("--runs="));
        } else {
            programs.push_back(argv[i]);
        }
    }
    if (programs.empty()) {
        programs = {CRV415_STARTUP_PROGRAM, CRV415_STARTUP_BASELINE,
                    CRV415_STARTUP_TEXT_REFERENCE};
    }
    if (programs.size() != 3 || runs < 1) {
        std::fprintf(stderr, "usage: crv415_startup_bench [--runs=N] "
                             "[PROGRAM BASELINE TEXT_REFERENCE]\n");
        return EXIT_FAILURE;
    }

    std::vector<Series> series(programs.size());
    for (int i = 0; i < kWarmUpRuns + runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<Run> run = Measure(programs[p]);
            if (!run) {
                return EXIT_FAILURE;
            }
            if (i >= kWarmUpRuns) {
                series[p].seconds.push_back(run->seconds);
                series[p].peakMiB.push_back(run->peakMiB);
            }
        }
    }
    const Series &subject = series[0];
    const Series &baseline = series[1];
    const Series &text = series[2];

    std::printf("\nStart-up to the first paint of the main window, offscreen, %d runs each "
                "(median [quartiles])\n",
                runs);
    std::printf("%-22s  %-30s  %s\n", "program", "time", "peak memory (maxrss)");
    PrintRow("crv415", subject);
    PrintRow("empty Qt main window", baseline);
    PrintRow("same with one text", text);
    const double ratio = Median(subject.seconds) / Median(baseline.seconds);
    const double extra = Median(subject.peakMiB) - Median(baseline.peakMiB);
    const bool timeMet = ratio <= kTimeGoal;
    const bool memoryMet = extra <= kMemoryGoalMiB;
    std::printf("time ratio %.2f (goal <= %.2f): %s\n", ratio, kTimeGoal,
                timeMet ? "met" : "MISSED");
    std::printf("memory %+.1f MiB over the baseline (goal <= +%.0f MiB): %s\n", extra,
                kMemoryGoalMiB, memoryMet ? "met" : "MISSED");
    std::printf("for reference, against the window with one text: time ratio %.2f, "
                "memory %+.1f MiB\n",
                Median(subject.seconds) / Median(text.seconds),
                Median(subject.peakMiB) - Median(text.peakMiB));
    return EXIT_SUCCESS;
}
