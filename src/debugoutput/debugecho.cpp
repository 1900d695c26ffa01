#include "debugoutput/debugecho.h"

#include "usercode/moduleguard.h"

#include <QByteArray>

#include <stdio_ext.h>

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
    // One write per line, so that lines from elsewhere on the same stream never cut into it: a
    // line that would fill the stream's buffer goes out after what is in it.
    if (__fpending(echoStream) + static_cast<size_t>(bytes.size()) > __fbufsize(echoStream)) {
        std::fflush(echoStream);
    }
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), echoStream);
    // A module printing in a loop would pay a write per line; the guard flushes every stream
    // when the call ends, faulted or not.
    if (guard::state == guard::kOutside) {
        std::fflush(echoStream);
    }
}

uint64_t PostedDebugMessageCount() {
    return postedMessages;
}

void CountPostedDebugMessage() {
    ++postedMessages;
}

} // namespace crv415
