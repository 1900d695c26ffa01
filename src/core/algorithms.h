#pragma once

#include <crv415/usercode.h>

#include <array>

namespace crv415 {

// One of the six algorithms the host knows: the module's export name and the
// "&Algorithm" menu caption. Both are static texts.
struct AlgorithmInfo {
    const char *name;
    const char *caption;
};

// What the module supplied for one algorithm: that it exports the routine, and the same
// texts, or false and null when the export was missing, so numbers stay aligned.
struct UserAlgorithmInfo {
    bool exported;
    const char *name;
    const char *caption;
};

inline constexpr int kAlgorithmCount = 6;

// In number order: the number is the menu item's tag and position.
inline constexpr std::array<AlgorithmInfo, kAlgorithmCount> kBuiltInAlgorithms{{
    {CRV415_EXPORT_DRAW_NLI, "&NLI-Form"},
    {CRV415_EXPORT_DRAW_BB, "&BB-Form"},
    {CRV415_EXPORT_DRAW_MIDPOINT, "&Midpoint Subdivision"},
    {CRV415_EXPORT_DRAW_POLYNOMIAL, "&Polynomial"},
    {CRV415_EXPORT_DRAW_SPLINE, "&Cubic Spline"},
    {CRV415_EXPORT_DRAW_BSPLINE, "&B-Spline"},
}};

} // namespace crv415
