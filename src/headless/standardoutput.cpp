/*
 * Puts a whole byte array on a file descriptor with plain write() calls, and on standard output
 * once stdio's own buffer has been emptied. A failure travels up as text and becomes a printed
 * line plus false.
 */
#include "headless/standardoutput.h"

#include "core/programoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace crv415 {

QString WriteAll(int descriptor, const QByteArray &bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written,
                                  static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            // A signal came before any byte went out, so the same rest is tried again.
            if (errno == EINTR) {
                continue;
            }
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        // A short write moves the start: 3 of 10 bytes taken leaves 7 from offset 3.
        written += n;
    }
    return QString();
}

bool WriteStandardOutput(const QByteArray &bytes) {
    // Anything stdio still holds goes first, so that the order stays.
    if (std::fflush(stdout) != 0) {
        PrintProgramLine(QStringLiteral("cannot write standard output: ") +
                         QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QString reason = WriteAll(STDOUT_FILENO, bytes);
    if (!reason.isEmpty()) {
        PrintProgramLine(QStringLiteral("cannot write standard output: ") + reason);
        return false;
    }
    return true;
}

} // namespace crv415
