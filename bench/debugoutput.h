#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TfrmDebugMain;

namespace crv415::bench {

// The Debug Output window under a chatty module, counted in instructions:
//   debug/<top|bottom>/lines:N  one line posted and the window's repaint run, with N lines
//                               held (subject) against none held (baseline), shown, newest
//                               at the top or at the bottom; goal 1.5
//   debug/flood                 20 000 lines posted in one go and the repaints run, the
//                               window shown (subject) against hidden (baseline); goal 2
// The echo goes to /dev/null, so that its cost is in the figures but not its output.
struct DebugOutputFigure {
    std::string name;
    // Brings the window to the state the subject or the baseline starts from.
    std::function<void()> prepareSubject;
    std::function<void()> prepareBaseline;
    std::function<void()> step;
    // A flood step is thousands of lines: it runs this many times fewer steps.
    int stepDivisor;
    // The most the subject may cost, in multiples of the baseline.
    double goal;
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
