#include "usercode/faulttext.h"

#include "core/crashname.h"

namespace crv415 {

QString DescribeProcessCrash(int signal) {
    // Qt's own code for a process it ended, and the one EndModuleProcessGroup ends a job with.
    if (signal == 0xf291) {
        return QStringLiteral("was stopped from outside and its process ended");
    }
    return QStringLiteral("crashed (%1) and its process ended").arg(DescribeCrashCode(signal));
}

} // namespace crv415
