// The parts of the guard that every platform shares: the time limit, the words for a fault,
// and the thread-fault line. The platform's part (moduleguard_<platform>.cpp) makes the call,
// catches what goes wrong in it and jumps back.
#include "usercode/moduleguard.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace crv415 {

namespace guard {
std::atomic<int> state = kOutside;
std::atomic<bool> timeoutPending = false;
thread_local bool onGuardedThread = false;
} // namespace guard

namespace {

double timeoutSeconds = 3;
int waitingFactor = 1;

void CallRoutine(void *routine) {
    reinterpret_cast<void (*)()>(routine)();
}

} // namespace

std::optional<ModuleFault> CallModule(void (*routine)()) {
    return CallModule(CallRoutine, reinterpret_cast<void *>(routine));
}

bool SetModuleTimeout(double seconds, int factor) {
    if (std::isnan(seconds) || seconds > kMaxModuleTimeoutSeconds) {
        return false;
    }
    timeoutSeconds = seconds > 0 ? seconds : 0;
    // Bounded, so that the waiting limit cannot overflow either.
    waitingFactor = std::clamp(factor, 1, kHeadlessWaitingFactor);
    return true;
}

double ModuleTimeoutSeconds() {
    return timeoutSeconds;
}

int ModuleWaitingFactor() {
    return waitingFactor;
}

std::optional<OtherThreadFault> FindThreadFault(const QByteArray &text) {
    static const QRegularExpression line(
        QLatin1String(kThreadFaultMark) +
        QStringLiteral(
            " signal=(\\d+) code=(-?\\d+) address=0x([0-9a-f]+) pc=0x([0-9a-f]+) during=([01])"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Windows' exception codes are past the signed range: 3221225477 is 0xc0000005.
    return OtherThreadFault{static_cast<int>(match.captured(1).toUInt()), match.captured(2).toInt(),
                            match.captured(3).toULongLong(nullptr, 16),
                            match.captured(4).toULongLong(nullptr, 16),
                            match.captured(5) == QLatin1String("1")};
}

} // namespace crv415
