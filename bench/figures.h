#pragma once

#include <cstdio>

namespace crv415::bench {

class ResultsReporter;

// Prints each figure beside its baseline and goal, the scaling table, and whether every goal
// is met in wall time.
void PrintFigures(const ResultsReporter &results, std::FILE *out);

} // namespace crv415::bench
