#include "debugoutput/debugecho.h"

#include "debugoutput/streamroom.h"

#include "usercode/moduleguard.h"

#include <QStringEncoder>

#include <vector>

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
    // Encoded into one buffer kept from line to line: a module printing in a loop would
    // otherwise pay an allocation per line.
    static QStringEncoder encoder(QStringEncoder::System);
    static std::vector<char> bytes;
    bytes.resize(static_cast<size_t>(encoder.requiredSpace(line.size())) + 1);
    char *end = encoder.appendToBuffer(bytes.data(), line);
    *end++ = '\n';
    const auto size = static_cast<size_t>(end - bytes.data());
    // One write per line, so that lines from elsewhere on the same stream never cut into it: a
    // line that would fill the stream's buffer goes out after what is in it.
    if (!FitsInStreamBuffer(echoStream, size)) {
        std::fflush(echoStream);
    }
    std::fwrite(bytes.data(), 1, size, echoStream);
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
