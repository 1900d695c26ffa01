#pragma once

namespace crv415 {

// Which parameter panels an algorithm shows, and its status text.
struct AlgorithmPanels {
    const char *methodText;
    bool tSlices;
    bool tShell;
    bool kCount;
    bool bSpline;
    bool knots;
    // Only NLI puts the displayed-shell range back to 0..1.
    bool resetsShellRange;
};

// The row for algorithm number tag, or null for a tag outside 0..5.
const AlgorithmPanels *PanelsForAlgorithm(int tag);

} // namespace crv415
