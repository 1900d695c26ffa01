/*
 * Answers panel lookups from one constant table, so a returned row stays valid for the whole run
 * and is not the caller's to free.
 */
#include "core/algorithmpanels.h"

#include <array>
#include <cstddef>

namespace crv415 {

namespace {

// A row's position is its tag, in the order of kBuiltInAlgorithms: tag 2 gives Midpoint
// Subdivision, with kCount alone set.
constexpr std::array<AlgorithmPanels, 6> kPanels{{
    {" Method: NLI", true, true, false, false, false, true},
    {" Method: BB", true, false, false, false, false, false},
    {" Method: Midpoint Subdivision", false, false, true, false, false, false},
    {" Method: Polynomial", true, false, false, false, false, false},
    {" Method: Cubic Spline", true, false, false, false, false, false},
    {" Method: B-Spline", true, true, false, true, true, false},
}};

} // namespace

const AlgorithmPanels *PanelsForAlgorithm(int tag) {
    if (tag < 0 || tag >= static_cast<int>(kPanels.size())) {
        return nullptr;
    }
    return &kPanels[static_cast<std::size_t>(tag)];
}

} // namespace crv415
