#pragma once

#include <cstdint>

namespace crv415 {

// How much of the past the undo history keeps: at most so many steps, and at most so many bytes
// of what the steps hold; the oldest steps go first. The defaults keep a long lesson, in memory
// that stays small whatever the session holds.
struct UndoLimits {
    static constexpr int kDefaultSteps = 10000;
    static constexpr int64_t kDefaultMegabytes = 16;

    int steps = kDefaultSteps;
    int64_t bytes = kDefaultMegabytes * 1024 * 1024;
};

} // namespace crv415
