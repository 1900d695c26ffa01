#include "usercode/callwatchdog.h"

#include <algorithm>

namespace crv415 {

CallWatchdog::~CallWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        idle_ = false;
    }
    wake_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void CallWatchdog::Arm(double seconds, int factor, uint32_t call) {
    if (!watcher_.joinable()) {
        watcher_ = std::thread([this] { Run(); });
    }
    factor_.store(factor);
    limit_.store(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                     .count());
    call_.store(call);
    // Paired with Run's store of idle_ and load of call_: one of the two sees the other.
    if (idle_.load()) {
        std::lock_guard lock(mutex_);
        idle_ = false;
        wake_.notify_one();
    }
}

void CallWatchdog::Run() {
    std::unique_lock lock(mutex_);
    // The call being watched; the clock, the thread's processor time and its time in the
    // run queue when the watchdog first saw it.
    uint32_t watched = 0;
    Clock::time_point seenAt;
    std::chrono::nanoseconds computedBefore{};
    std::chrono::nanoseconds queuedBefore{};
    while (!stop_) {
        const uint32_t call = call_.load();
        if (call == 0) {
            idle_ = true;
            if (call_.load() != 0) {
                idle_ = false;
                continue;
            }
            wake_.wait(lock, [this] { return stop_ || !idle_; });
            continue;
        }
        const Clock::time_point now = Clock::now();
        const std::chrono::nanoseconds computedNow = thread_.processorTime();
        const std::chrono::nanoseconds queuedNow = thread_.queueTime();
        if (call != watched) {
            watched = call;
            seenAt = now;
            computedBefore = computedNow;
            queuedBefore = queuedNow;
        }
        const Clock::duration limit(limit_.load());
        const Clock::duration waitingLimit = factor_.load() * limit;
        const auto computed =
            std::chrono::duration_cast<Clock::duration>(computedNow - computedBefore);
        const Clock::duration waited =
            now - seenAt - computed -
            std::chrono::duration_cast<Clock::duration>(queuedNow - queuedBefore);
        if (computed >= limit || waited >= waitingLimit) {
            Interrupt(call, computed < limit, lock);
            continue;
        }
        // Neither time grows faster than the clock runs, so neither limit can be reached
        // before the rest of it has passed; a call that begins meanwhile is seen within a
        // tenth of the limit.
        const Clock::time_point next =
            now + std::min({limit - computed, waitingLimit - waited, limit / 10});
        if (wake_.wait_until(lock, next, [this] { return stop_; })) {
            break;
        }
    }
}

void CallWatchdog::Interrupt(uint32_t call, bool waited, std::unique_lock<std::mutex> &lock) {
    thread_.interrupt(call, waited);
    // One signal per call: the call ends with it, or at the end of the service it is in.
    while (!stop_ && call_.load() == call) {
        wake_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

} // namespace crv415
