/*
 * Turns collected benchmark measurements into a plain-text report on the given stream.
 * PrintFigures runs the section printers in a fixed order; they look measurements up by name in
 * the ResultsReporter, take their values as seconds and scale them for display. A measurement that
 * was not taken leaves a note or a dash, and the report goes on. The repaint, drag, comparison and
 * service sections return whether their goals were met, and the closing verdict combines these;
 * the guard, scaling and debug output sections only print.
 */
#include "figures.h"

#include "benchmarks.h"
#include "comparison.h"
#include "debugoutput.h"
#include "results.h"

#include <string>

namespace crv415::bench {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// The goals are upper bounds on subject median over baseline median: at 1.25, a repaint of 5 ms
// against a baseline of 4 ms just passes.
constexpr double kRepaintGoal = 1.25;
constexpr double kDragGoal = 1.25;
constexpr double kServiceGoal = 3.0;
constexpr double kComparisonGoal = 2.3;

struct Scale {
    double factor;
    const char *unit;
};

constexpr Scale kMicroseconds{1e6, "us"};
constexpr Scale kNanoseconds{1e9, "ns"};

std::string Format(const Measurement &m, Scale scale) {
    char text[96];
    std::snprintf(text, sizeof text, "%9.2f [%.2f..%.2f] %s", m.median * scale.factor,
                  m.lower * scale.factor, m.upper * scale.factor, scale.unit);
    return text;
}

// One line: subject, baseline, their ratio of medians and the goal it is held to.
bool PrintRatio(const ResultsReporter &results, std::FILE *out, const char *figure,
                const std::string &subject, const std::string &baseline, double goal, Scale scale) {
    const auto s = results.Find(subject);
    const auto b = results.Find(baseline);
    // A missing side counts as a missed goal, so a partial benchmark run cannot end in "all met".
    if (!s || !b) {
        std::fprintf(out, "%-22s  not measured\n", figure);
        return false;
    }
    const double ratio = s->median / b->median;
    // The unrounded ratio is compared, bound included: 1.253 against a goal of 1.25 prints as 1.25
    // and is still MISSED.
    const bool met = ratio <= goal;
    std::fprintf(out, "%-22s  %-34s  %-34s  %5.2f  <= %.2f  %s\n", figure,
                 Format(*s, scale).c_str(), Format(*b, scale).c_str(), ratio, goal,
                 met ? "met" : "MISSED");
    return met;
}

// The column widths repeat those of the row in PrintRatio, where "<= 1.25" fills the seven
// characters of the goal; change both together.
void PrintHeader(std::FILE *out, const char *title, const char *subject, const char *baseline) {
    std::fprintf(out, "\n%s\n%-22s  %-34s  %-34s  %5s  %-7s  %s\n", title, "figure", subject,
                 baseline, "ratio", "goal", "result");
}

bool PrintRepaints(const ResultsReporter &results, std::FILE *out) {
    // The scene's sizes are literal text in this title, so a change to the scene's constants has
    // to be repeated here.
    PrintHeader(out, "Repaint of the drawing area: 65 points, 100 T values, degree 3, shells shown",
                "host (services, surface->repaint())", "direct QPainter (same repaint)");
    bool met = true;
    for (const Routine routine : kRoutines) {
        // The &= does not short-circuit, so the remaining rows are still printed after a miss.
        met &= PrintRatio(results, out, RoutineName(routine), RepaintName(Side::Host, routine),
                          RepaintName(Side::Direct, routine), kRepaintGoal, kMicroseconds);
    }
    // For information only, without effect on the result: a median of 2 ms reads as 12.0 % of a
    // frame.
    if (const auto bspline = results.Find(RepaintName(Side::Host, Routine::BSpline))) {
        std::fprintf(out, "DrawBSpline repaint: %.3f ms, %.1f %% of a 60 Hz frame (%.2f ms)\n",
                     bspline->median * 1e3, 100.0 * bspline->median / kFrameSeconds,
                     kFrameSeconds * 1e3);
    }
    return met;
}

// Both sides include the repaint, so the ratio shows what handling the mouse move adds to it.
bool PrintDrag(const ResultsReporter &results, std::FILE *out) {
    PrintHeader(out, "Drag step on point 32 of the B-spline scene, until the repaint is painted",
                "mouse move + repaint", "repaint alone");
    return PrintRatio(results, out, "drag step", DragStepName(), DragRepaintName(), kDragGoal,
                      kMicroseconds);
}

// The repaint with the comparison on against it off, and the drag step with it on against one
// 60 Hz frame.
bool PrintComparison(const ResultsReporter &results, std::FILE *out) {
    bool met = true;
    for (const Reference reference : kReferences) {
        const bool same = reference == Reference::Same;
        PrintHeader(out,
                    same ? "Compare with Reference, the reference module with itself: repaint"
                         : "Compare with Reference, drawings that differ everywhere: repaint",
                    "comparison on", "comparison off");
        for (const Routine routine : kRoutines) {
            // The baseline is the same host measurement that PrintRepaints uses as its subject, so
            // if it is missing, both sections fail.
            met &= PrintRatio(results, out, RoutineName(routine),
                              CompareRepaintName(reference, routine),
                              RepaintName(Side::Host, routine), kComparisonGoal, kMicroseconds);
        }
        std::fprintf(out, "drag step with the comparison on, against one 60 Hz frame (%.2f ms):\n",
                     kFrameSeconds * 1e3);
        for (const Routine routine : kRoutines) {
            const auto step = results.Find(CompareDragName(reference, routine));
            if (!step) {
                std::fprintf(out, "%-22s  not measured\n", RoutineName(routine));
                met = false;
                continue;
            }
            // An absolute limit instead of a ratio: a step of 20 ms prints as 120.0 % of a frame
            // and is MISSED.
            const bool within = step->median <= kFrameSeconds;
            std::fprintf(out, "%-22s  %-34s  %5.1f %% of a frame  %s\n", RoutineName(routine),
                         Format(*step, kMicroseconds).c_str(), 100.0 * step->median / kFrameSeconds,
                         within ? "met" : "MISSED");
            met &= within;
        }
    }
    return met;
}

// Printed in nanoseconds, as single calls are too short for microseconds at two decimals: a direct
// call of 1 ns leaves 3 ns for the one through the table.
bool PrintServices(const ResultsReporter &results, std::FILE *out) {
    PrintHeader(out, "One service call", "through the table", "direct extern \"C\" call");
    bool met = true;
    for (const Service service : kServices) {
        met &= PrintRatio(results, out, ServiceLabel(service), ServiceName(Side::Host, service),
                          ServiceName(Side::Direct, service), kServiceGoal, kNanoseconds);
    }
    return met;
}

// Its goal is held in instructions (scripts/bench), where the load does not blur a difference
// of 2 %; in wall time the guarded call also pays for waking the watchdog thread.
void PrintGuard(const ResultsReporter &results, std::FILE *out) {
    const auto guarded = results.Find(GuardCallName(Side::Host));
    const auto direct = results.Find(GuardCallName(Side::Direct));
    const auto repaint = results.Find(RepaintName(Side::Host, Routine::BSpline));
    // The second line combines all three medians, so nothing is printed unless each is there.
    if (!guarded || !direct || !repaint) {
        std::fprintf(out, "\nGuard around one module call: not measured\n");
        return;
    }
    // The fixed work is in both medians and cancels out, leaving the guard's own cost. With 60 us
    // guarded and 50 us direct it is 10 us; a repaint of 510 us is then 500 us without it, ratio
    // 1.020. Noise can make the difference negative, which puts the ratio below 1.
    const double perCall = guarded->median - direct->median;
    std::fprintf(out,
                 "\nGuard around one module call: CallModule on a routine of fixed work %s, "
                 "the routine called directly %s\n",
                 Format(*guarded, kMicroseconds).c_str(), Format(*direct, kMicroseconds).c_str());
    std::fprintf(out,
                 "DrawBSpline repaint (one guarded call) %.2f us, without the guarded call's "
                 "%.2f us %.2f us: ratio %.3f (the goal, <= 1.02, is held in instructions)\n",
                 repaint->median * 1e6, perCall * 1e6, (repaint->median - perCall) * 1e6,
                 repaint->median / (repaint->median - perCall));
}

// Wall time only: whether it grows linearly is judged on instruction counts, which the load
// of a shared machine does not blur (scripts/bench).
void PrintScaling(const ResultsReporter &results, std::FILE *out) {
    std::fprintf(out, "\nScaling: DrawBSpline repaint (median, us) against points and T values\n");
    std::fprintf(out, "%-8s", "points");
    for (const int t : kScalingTValues) {
        // Eleven characters per column, as in the cells below, so the headings stay above their
        // values.
        std::fprintf(out, "  T=%-7d", t);
    }
    std::fprintf(out, "\n");
    for (const int points : kScalingPoints) {
        std::fprintf(out, "%-8d", points);
        for (const int t : kScalingTValues) {
            if (const auto m = results.Find(ScalingName(points, t))) {
                std::fprintf(out, "  %9.1f", m->median * 1e6);
            } else {
                std::fprintf(out, "  %9s", "-");
            }
        }
        std::fprintf(out, "\n");
    }
}

// Wall time for reference: the timing loop keeps posting, so the baseline window does not stay
// empty; the goals are judged on instruction counts (scripts/bench).
void PrintDebugOutput(const ResultsReporter &results, std::FILE *out) {
    PrintHeader(out,
                "Debug Output: one line posted and the event loop run until idle, or 100 000 "
                "DebugPrint lines in one call",
                "N lines held / shown", "none held / hidden / vsnprintf+fwrite");
    for (const DebugOutputFigure &figure : DebugOutputFigures()) {
        // The returned result is dropped: a row here can read MISSED without changing the closing
        // line. The two suffixes must match the names under which the measurements were recorded.
        PrintRatio(results, out, figure.name.c_str(), figure.name + "/subject",
                   figure.name + "/baseline", figure.goal, kMicroseconds);
    }
}

} // namespace

void PrintFigures(const ResultsReporter &results, std::FILE *out) {
    std::fprintf(out, "Wall time (steady clock), offscreen, 800 x 600: per figure the median of "
                      "the runs' median step, [first..third quartile] over the runs\n");
    bool met = PrintRepaints(results, out);
    // Each section runs whatever the earlier ones returned, so one miss does not shorten the
    // report.
    met &= PrintDrag(results, out);
    met &= PrintComparison(results, out);
    met &= PrintServices(results, out);
    PrintGuard(results, out);
    PrintScaling(results, out);
    PrintDebugOutput(results, out);
    std::fprintf(out, "\nIn wall time, the in-process goals are %s.\n",
                 met ? "all met" : "NOT all met");
}

} // namespace crv415::bench
