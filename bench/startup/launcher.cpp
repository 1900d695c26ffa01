// Start-up of crv415 beside an empty Qt Widgets program, the baseline its goals refer to:
// from the moment the launcher starts a process to its first paint, and the process's peak
// memory until then. A third program, the empty window showing one line of text, tells how
// much of the difference any window with text pays; a fourth, the empty window with a menu bar
// and a status bar, is the reference of the goal for the module in its own process. All four
// end themselves at their first paint, writing the monotonic clock to standard output.
//
// With --session, the headless commands run in the same turns, each timed from its start to
// its exit: `crv415 render` of that session (the benchmark scene) against crv415's start-up,
// and `crv415 check` of the reference module. With --reload-seconds, the median reload time
// that crv415_reload_bench wrote to that file is held against crv415's start-up.
//
//   crv415_startup_bench [--runs=N] [--session=FILE] [--reload-seconds=FILE]
//                        [PROGRAM BASELINE TEXT_REFERENCE MENUS_REFERENCE]
//
// The programs run in turn, after a few runs of each that are not counted, so that slow
// moments on a shared machine fall on all of them. Each process gets an empty application
// data folder of its own, so that no crash-recovery file, neither the user's nor one left by
// the previous run (which ends at its first paint), puts a question in front of the paint.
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
#include <filesystem>
#include <fstream>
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
constexpr double kMenusTimeGoal = 1.15;
constexpr double kMemoryGoalMiB = 8.0;
constexpr double kRenderGoal = 1.2;
constexpr double kReloadGoal = 0.2;

struct Run {
    double seconds = 0.0;
    double peakMiB = 0.0;
};

// A folder of its own for one process, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        char name[] = "/tmp/crv415-bench-XXXXXX";
        if (mkdtemp(name)) {
            path_ = name;
        }
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// Output -1 sends standard output to /dev/null, like standard error.
[[noreturn]] void StartChild(const std::vector<std::string> &command, const std::string &data,
                             int output) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(output >= 0 ? output : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::vector<char *> arguments;
    for (const std::string &argument : command) {
        arguments.push_back(const_cast<char *>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    execv(arguments.front(), arguments.data());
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
    const ScratchFolder data;
    int channel[2];
    if (!data.Made() || pipe(channel) != 0) {
        return std::nullopt;
    }
    const long long start = MonotonicNanoseconds();
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        StartChild({program}, data.Path(), channel[1]);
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
    // crv415's module runs in a process of its own, which ends the window with SIGKILL.
    const bool ended = (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                       (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    if (!output || !ended || output->empty()) {
        std::fprintf(stderr, "crv415_startup_bench: %s did not report a first paint\n", program);
        return std::nullopt;
    }
    Run run;
    run.seconds = static_cast<double>(std::atoll(output->c_str()) - start) * 1e-9;
    // ru_maxrss is in kibibytes on Linux.
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// A command that ends by itself, from its start to its exit. "{scratch}" in an argument is
// replaced by the process's own scratch folder.
std::optional<Run> MeasureToExit(std::vector<std::string> command) {
    const ScratchFolder scratch;
    if (!scratch.Made()) {
        return std::nullopt;
    }
    for (std::string &argument : command) {
        if (const auto at = argument.find("{scratch}"); at != std::string::npos) {
            argument.replace(at, std::strlen("{scratch}"), scratch.Path());
        }
    }
    const long long start = MonotonicNanoseconds();
    const pid_t child = fork();
    if (child == 0) {
        StartChild(command, scratch.Path(), -1);
    }
    if (child < 0) {
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const long long end = MonotonicNanoseconds();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "crv415_startup_bench: %s %s did not end with status 0\n",
                     command[0].c_str(), command.size() > 1 ? command[1].c_str() : "");
        return std::nullopt;
    }
    Run run;
    run.seconds = static_cast<double>(end - start) * 1e-9;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The one number in the file, or nothing.
std::optional<double> ReadSeconds(const std::string &path) {
    std::ifstream in(path);
    double seconds = 0.0;
    if (!(in >> seconds) || seconds <= 0.0) {
        return std::nullopt;
    }
    return seconds;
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
    std::string session;
    std::string reloadFile;
    std::vector<const char *> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--runs=")) {
            runs = std::atoi(argv[i] + std::strlen("--runs="));
        } else if (argument.starts_with("--session=")) {
            session = argv[i] + std::strlen("--session=");
        } else if (argument.starts_with("--reload-seconds=")) {
            reloadFile = argv[i] + std::strlen("--reload-seconds=");
        } else {
            programs.push_back(argv[i]);
        }
    }
    if (programs.empty()) {
        programs = {CRV415_STARTUP_PROGRAM, CRV415_STARTUP_BASELINE, CRV415_STARTUP_TEXT_REFERENCE,
                    CRV415_STARTUP_MENUS_REFERENCE};
    }
    if (programs.size() != 4 || runs < 1) {
        std::fprintf(stderr, "usage: crv415_startup_bench [--runs=N] [--session=FILE] "
                             "[--reload-seconds=FILE] [PROGRAM BASELINE TEXT_REFERENCE "
                             "MENUS_REFERENCE]\n");
        return EXIT_FAILURE;
    }

    std::optional<double> reloadSeconds;
    if (!reloadFile.empty()) {
        reloadSeconds = ReadSeconds(reloadFile);
        if (!reloadSeconds) {
            std::fprintf(stderr, "crv415_startup_bench: no reload time in %s\n",
                         reloadFile.c_str());
            return EXIT_FAILURE;
        }
    }
    const std::vector<std::string> render{
        CRV415_HEADLESS_PROGRAM, "render", session, "-o", "{scratch}/scene.png", "--module",
        CRV415_REFERENCE_MODULE};
    const std::vector<std::string> check{CRV415_HEADLESS_PROGRAM, "check", "--module",
                                         CRV415_REFERENCE_MODULE};

    std::vector<Series> series(programs.size());
    Series rendered;
    Series checked;
    const auto keep = [](Series &into, const Run &run) {
        into.seconds.push_back(run.seconds);
        into.peakMiB.push_back(run.peakMiB);
    };
    for (int i = 0; i < kWarmUpRuns + runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const std::optional<Run> run = Measure(programs[p]);
            if (!run) {
                return EXIT_FAILURE;
            }
            if (i >= kWarmUpRuns) {
                keep(series[p], *run);
            }
        }
        if (!session.empty()) {
            const std::optional<Run> renderRun = MeasureToExit(render);
            const std::optional<Run> checkRun = MeasureToExit(check);
            if (!renderRun || !checkRun) {
                return EXIT_FAILURE;
            }
            if (i >= kWarmUpRuns) {
                keep(rendered, *renderRun);
                keep(checked, *checkRun);
            }
        }
    }
    const Series &subject = series[0];
    const Series &baseline = series[1];
    const Series &text = series[2];
    const Series &menus = series[3];

    std::printf("\nStart-up to the first paint of the main window, offscreen, %d runs each "
                "(median [quartiles])\n",
                runs);
    std::printf("%-22s  %-30s  %s\n", "program", "time", "peak memory (maxrss)");
    PrintRow("crv415", subject);
    PrintRow("empty Qt main window", baseline);
    PrintRow("same with one text", text);
    PrintRow("menu and status bars", menus);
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
    const double menusRatio = Median(subject.seconds) / Median(menus.seconds);
    std::printf("against the window with a menu bar and a status bar: time ratio %.2f (goal <= "
                "%.2f): %s\n",
                menusRatio, kMenusTimeGoal, menusRatio <= kMenusTimeGoal ? "met" : "MISSED");

    const double startup = Median(subject.seconds);
    if (!session.empty()) {
        std::printf("\nHeadless commands, from their start to their exit, in the same turns "
                    "(median [quartiles])\n");
        PrintRow("crv415 render (scene)", rendered);
        PrintRow("crv415 check (ref.)", checked);
        const double renderRatio = Median(rendered.seconds) / startup;
        std::printf("render against crv415's start-up to first paint: ratio %.2f (goal <= "
                    "%.2f): %s\n",
                    renderRatio, kRenderGoal, renderRatio <= kRenderGoal ? "met" : "MISSED");
        std::printf("check of the reference module: %.1f ms (no goal)\n",
                    Median(checked.seconds) * 1e3);
    }
    if (reloadSeconds) {
        const double reloadRatio = *reloadSeconds / startup;
        std::printf("\nReload to the first repaint (crv415_reload_bench, median) %.2f ms against "
                    "crv415's start-up to first paint %.1f ms: ratio %.3f (goal <= %.2f): %s\n",
                    *reloadSeconds * 1e3, startup * 1e3, reloadRatio, kReloadGoal,
                    reloadRatio <= kReloadGoal ? "met" : "MISSED");
    }
    return EXIT_SUCCESS;
}
