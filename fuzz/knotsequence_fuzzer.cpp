// Feeds arbitrary bytes to Set Knots as pasted edit text and checks what the host promises the
// plug-in: the knots never decrease, the rewritten text stands as a valid entry for the same
// knots, and extension lengthens without reordering, shortening or overflowing.

#include "core/knotsequence.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool IsNonDecreasing(const std::vector<int32_t> &knots) {
    return std::is_sorted(knots.begin(), knots.end());
}

void CheckExtension(const std::vector<int32_t> &applied, int32_t points, int32_t degree) {
    std::vector<int32_t> knots = applied;
    crv415::EnsureKnots(knots, points, degree);
    const auto need = static_cast<std::size_t>(std::max(points, 0)) +
                      static_cast<std::size_t>(std::max(degree, 0)) + 1;
    Require(knots.size() == std::max(need, applied.size()));
    Require(std::equal(applied.begin(), applied.end(), knots.begin()));
    Require(IsNonDecreasing(knots));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const crv415::KnotApplyResult result = crv415::ApplyKnotText(text);
    Require(IsNonDecreasing(result.knots));

    if (result.rewritten) {
        const crv415::KnotApplyResult again = crv415::ApplyKnotText(result.text);
        Require(!again.rewritten);
        Require(again.knots == result.knots);
    } else {
        Require(result.text.empty());
    }

    const int32_t first = size > 0 ? data[0] : 0;
    const int32_t last = size > 0 ? data[size - 1] : 0;
    const std::pair<int32_t, int32_t> extensions[] = {
        {0, 1},
        {first % 64, 1 + last % 10},
        {static_cast<int32_t>(size % 300), 10},
        {-first, -last},
    };
    for (const auto &[points, degree] : extensions) {
        CheckExtension(result.knots, points, degree);
    }
    return 0;
}
