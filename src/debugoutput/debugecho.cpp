#include "debugoutput/debugecho.h"

#include <QByteArray>

namespace crv415 {

namespace {

std::FILE *echoStream = stderr;
uint64_t postedMessages = 0;

} // namespace

void SetDebugEcho(std::FILE *stream) {
    echoStream = stream;
}

void EchoDebugLine(const QString &line) {
    if (!echoStream) {
        return;
    }
    QByteArray bytes = line.toLocal8Bit();
    bytes.append('\n');
    // One write per line, so that lines from elsewhere on the same stream never cut into it.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), echoStream);
    std::fflush(echoStream);
}

uint64_t PostedDebugMessageCount() {
    return postedMessages;
}

void CountPostedDebugMessage() {
    ++postedMessages;
}

} // namespace crv415
