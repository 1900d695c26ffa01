/*
 * Cuts a stream's bytes at line feeds and decodes each piece behind its mark.
 */
#include "debugoutput/moduleoutput.h"

namespace crv415 {

QStringList ModuleOutputLines(const QByteArray &bytes, ModuleStream stream) {
    const QString mark =
        stream == ModuleStream::Output ? QStringLiteral("[stdout] ") : QStringLiteral("[stderr] ");
    QStringList lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // For "a\r\nb" this is 3, then 4, the size, which ends the loop; a final line feed
        // therefore adds no empty line.
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0) {
            end = bytes.size();
        }
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        lines.append(mark + QString::fromLocal8Bit(bytes.constData() + start, end - start));
        start = next;
    }
    return lines;
}

} // namespace crv415
