#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace crv415 {

// What the watchdog needs of the guarded thread, from the platform's guard.
struct WatchedThread {
    // The processor time the thread has used.
    std::chrono::nanoseconds (*processorTime)();
    // The time it has spent ready to run while it waited for a processor; 0 where the system
    // keeps none, so that waiting for the processor then counts as waiting.
    std::chrono::nanoseconds (*queueTime)();
    // Interrupts the call numbered call; waited when it is stopped for waiting too long.
    void (*interrupt)(uint32_t call, bool waited);
};

// Waits beside the guarded thread while a call runs, and interrupts the call once it has used
// its limit of processor time, or once it has waited the waiting factor times the limit,
// neither computing nor ready to compute (a sleep, a read). The time the call spends ready to
// run while other programs have the processors counts for neither, so the verdict is the same
// on an idle machine and on one loaded far beyond its cores.
//
// A call arms the watchdog by writing two atomics and wakes it only when it sleeps for want
// of a call: a thread woken at the start and end of every call would cost each call more than
// the call itself. The watchdog counts a call's times from the moment it first sees the call:
// at once when the call woke it, otherwise at its next look, at most a tenth of the limit
// later; a call that computes for ever is stopped after its limit and at most a tenth more.
class CallWatchdog {
public:
    explicit CallWatchdog(WatchedThread thread) : thread_(thread) {}
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog &) = delete;
    CallWatchdog &operator=(const CallWatchdog &) = delete;

    // seconds is at most kMaxModuleTimeoutSeconds, so neither the count of clock ticks nor
    // the waiting limit can overflow.
    void Arm(double seconds, int factor, uint32_t call);
    void Disarm() { call_.store(0); }

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void Interrupt(uint32_t call, bool waited, std::unique_lock<std::mutex> &lock);

    WatchedThread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread watcher_;
    bool stop_ = false;
    std::atomic<bool> idle_ = false;
    std::atomic<uint32_t> call_ = 0;
    std::atomic<Clock::rep> limit_ = 0;
    std::atomic<int> factor_ = 1;
};

} // namespace crv415
