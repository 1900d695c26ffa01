#pragma once

#include <QByteArray>
#include <QString>

namespace crv415 {

// Writes all of bytes to the file descriptor, through interruptions and short writes. Empty on
// success, otherwise the reason ("No space left on device", "Broken pipe").
QString WriteAll(int descriptor, const QByteArray &bytes);

// Writes bytes to standard output; when that fails, says so on standard error and returns
// false. The headless commands and --help end with a non-zero exit code then. SIGPIPE must be
// ignored for a closed pipe to arrive here rather than end the program without a word.
bool WriteStandardOutput(const QByteArray &bytes);

} // namespace crv415
