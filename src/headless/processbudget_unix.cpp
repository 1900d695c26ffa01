#include "headless/processbudget.h"

#include <QFile>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <ctime>

namespace crv415 {

double ProcessProcessorSeconds() {
    timespec time{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0) {
        return 0;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

void LimitProcessProcessorTime(double seconds) {
    if (seconds <= 0) {
        return;
    }
    // SIGXCPU at the soft limit ends the process unless the module catches it; the hard limit
    // a second later kills it in any case, and the module cannot raise it.
    const auto soft = static_cast<rlim_t>(std::ceil(seconds));
    const rlimit limit{soft, soft + 1};
    setrlimit(RLIMIT_CPU, &limit);
}

bool EndedByProcessorBudget(bool crashed, int code) {
    return crashed && (code == SIGXCPU || code == SIGKILL);
}

qint64 AvailableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

} // namespace crv415
