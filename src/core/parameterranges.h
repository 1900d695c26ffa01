#pragma once

#include <cstdint>

namespace crv415 {

// The ranges of the parameter sliders; the layout builds the sliders from them and session
// files are checked against them.
struct SliderRange {
    int32_t minimum;
    int32_t maximum;
};

inline constexpr SliderRange kTValuesRange{1, 100};
inline constexpr SliderRange kLevelsRange{1, 10};
inline constexpr SliderRange kDegreeRange{1, 10};

// The shell slider runs from 0 to a maximum that follows the number of T values: one less
// than T below 20, T itself from 20 on (T 19 gives 18, T 20 gives 20, T 1 gives 0).
inline constexpr int32_t ShellMaximum(int32_t tValues) {
    return tValues < 20 ? tValues - 1 : tValues;
}

} // namespace crv415
