/*
 * Puts the signal that ended a process into words with strsignal, except SIGKILL, which a faulting
 * instruction does not raise.
 */
#include "usercode/faulttext.h"

#include <csignal>
#include <cstring>

namespace crv415 {

QString DescribeProcessCrash(int signal) {
    if (signal == SIGKILL) {
        return QStringLiteral("was stopped from outside (signal 9) and its process ended");
    }
    return QStringLiteral("crashed (%1, signal %2) and its process ended")
        .arg(QString::fromLocal8Bit(strsignal(signal)))
        .arg(signal);
}

} // namespace crv415
