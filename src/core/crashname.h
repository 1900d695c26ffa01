#pragma once

#include <QString>

namespace crv415 {

// How a process crashed, from the number its parent learns (QProcess::exitCode() of a crash):
// "Segmentation fault (signal 11)" on Linux, "access violation (exception 0xc0000005)" on
// Windows (crashname_<platform>.cpp).
QString DescribeCrashCode(int code);

} // namespace crv415
