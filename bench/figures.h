#pragma once

#include <cstdio>

namespace crv415::bench {

class ResultsReporter;

// Prints each figure beside its baseline and goal, and the scaling table. Returns whether
// every goal is met.
bool PrintFigures(const ResultsReporter &results, std::FILE *out);

} // namespace crv415::bench
