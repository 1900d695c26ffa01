#include "debugoutput/keptmessages.h"

#include <utility>

namespace crv415 {

namespace {

std::vector<KeptDebugMessage> &KeptMessages() {
    static std::vector<KeptDebugMessage> kept;
    return kept;
}

} // namespace

void KeepDebugMessage(const QString &text, const QTime &time) {
    KeptMessages().push_back({text, time});
}

std::vector<KeptDebugMessage> TakeKeptDebugMessages() {
    return std::exchange(KeptMessages(), {});
}

} // namespace crv415
