/*
 * Builds the crash text from the system's own description of the signal number.
 */
#include "core/crashname.h"

#include <cstring>

namespace crv415 {

QString DescribeCrashCode(int code) {
    return QStringLiteral("%1 (signal %2)").arg(QString::fromLocal8Bit(strsignal(code))).arg(code);
}

} // namespace crv415
