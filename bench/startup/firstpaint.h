#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace crv415::bench {

// The clock of both ends of a start-up measurement: the launcher's start and the program's stamp.
inline long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec);
}

// Ends a program measured by crv415_startup_bench at its first paint: writes the monotonic
// clock in nanoseconds as one decimal line to standard output, where the launcher reads it,
// and exits at once with status 0.
// A failed write leaves the launcher without a stamp, which it reports.
inline bool StampFirstPaint() {
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n", MonotonicNanoseconds());
    return write(STDOUT_FILENO, line, static_cast<size_t>(length)) == length;
}

[[noreturn]] inline void StampFirstPaintAndExit() {
    _exit(StampFirstPaint() ? 0 : 1);
}

} // namespace crv415::bench
