#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace crv415::bench {

// The q-quantile (0 <= q <= 1) of the values, interpolated linearly between the two nearest
// ranks; 0 for no values.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double rank = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(rank);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double fraction = rank - static_cast<double>(below);
    return values[below] + fraction * (values[above] - values[below]);
}

// Medians and quartiles: the spread of repeated measurements is their interquartile range,
// which one burst of load on the machine does not widen the way it widens a standard
// deviation.
inline double Median(const std::vector<double> &values) {
    return Quantile(values, 0.5);
}

inline double LowerQuartile(const std::vector<double> &values) {
    return Quantile(values, 0.25);
}

inline double UpperQuartile(const std::vector<double> &values) {
    return Quantile(values, 0.75);
}

} // namespace crv415::bench
