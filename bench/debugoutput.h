#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TfrmDebugMain;

namespace crv415::bench {

// The Debug Output window under a chatty module, counted in instructions:
//   debug/<top|bottom>/lines:N  one line posted, then the event loop turned until idle (posted
//                               events, due timers, the repaint), with N lines held (subject)
//                               against none held (baseline), shown, newest at the top or at
//                               the bottom; goal 1.5
//   debug/burst                 100 000 DebugPrint lines in one guarded call, then the event
//                               loop until idle, the window shown (subject) against hidden
//                               (baseline); goal 1.2
//   debug/burst-file            the same shown burst (subject) against the same formatting
//                               written to a file with vsnprintf and fwrite (baseline); goal 5
// The echo goes to /dev/null, so that its cost is in the figures but not its output; the
// module's standard output and standard error are captured, as in the program.
struct DebugOutputFigure {
    std::string name;
    // Brings the window to the state the subject or the baseline starts from.
    std::function<void()> prepareSubject;
    std::function<void()> prepareBaseline;
    std::function<void()> step;
    // What the baseline runs instead of step; empty for the same step.
    std::function<void()> baselineStep;
    // A flood step is thousands of lines: it runs this many times fewer steps.
    int stepDivisor;
    // The most the subject may cost, in multiples of the baseline.
    double goal;

    const std::function<void()> &BaselineStep() const { return baselineStep ? baselineStep : step; }
};

// The figures; their functions run on the window of the DebugOutputWindow alive at the time.
const std::vector<DebugOutputFigure> &DebugOutputFigures();

// The Debug Output window the figures run on, with the echo sent to /dev/null. Created after
// the application and gone before it, as every widget must be.
class DebugOutputWindow {
public:
    DebugOutputWindow();
    ~DebugOutputWindow();
    DebugOutputWindow(const DebugOutputWindow &) = delete;
    DebugOutputWindow &operator=(const DebugOutputWindow &) = delete;

private:
    std::FILE *nowhere_;
    std::unique_ptr<TfrmDebugMain> window_;
};

// Wall time of the same steps, for the figures table: registered as
// "<figure>/subject" and "<figure>/baseline" with the figures' preparations.
void RegisterDebugOutputBenchmarks();

} // namespace crv415::bench
