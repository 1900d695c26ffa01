#pragma once

#include <string>
#include <vector>

namespace crv415::bench {

class Scene;

// For counting instructions with callgrind where wall time is too noisy. Each figure's subject
// and baseline run a fixed number of steps inside marker functions of their own
// (crv415_count_subject, crv415_count_baseline), after a few uncounted steps inside
// crv415_count_warmup; a third marker (crv415_count_loop) runs empty steps, the cost of the
// loop itself, to be taken off the others. Run under
//   valgrind --tool=callgrind --dump-after=crv415_count_warmup --dump-after=crv415_count_...
// every marker call ends one profile dump, so that the dumps alternate between a warm-up (with
// whatever ran before it) and one marker's steps. Standard output gets one line per marker
// call, in order: figure, role (subject, baseline or loop) and number of steps.

// The figures that can be counted: the repaints, the drag step, the services, the scaling.
std::vector<std::string> CountedFigures();

// Counts one figure, or all of them for an empty name. Returns false for an unknown figure.
bool CountInstructions(Scene &scene, const std::string &figure, int iterations);

} // namespace crv415::bench
