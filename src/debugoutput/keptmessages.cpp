/*
 * Queues early debug lines in one function-local store, which the takeover empties along with its
 * dropped count.
 */
#include "debugoutput/keptmessages.h"

#include <deque>
#include <utility>

namespace crv415 {

namespace {

struct Kept {
    std::deque<KeptDebugMessage> messages;
    uint64_t dropped = 0;
};

Kept &KeptMessages() {
    static Kept kept;
    return kept;
}

} // namespace

int32_t KeepDebugMessage(const QString &text, const QTime &time, size_t capacity,
                         bool continuesMessage) {
    Kept &kept = KeptMessages();
    // The empty check ends the loop at capacity 0, where the new line is still kept.
    while (!kept.messages.empty() && kept.messages.size() >= capacity) {
        kept.messages.pop_front();
        ++kept.dropped;
    }
    kept.messages.push_back({text, time, continuesMessage});
    // With capacity 3, the fifth message leaves 2 dropped and 3 kept, so its number is 5.
    return static_cast<int32_t>(kept.dropped + kept.messages.size());
}

KeptDebugMessages TakeKeptDebugMessages() {
    Kept taken = std::exchange(KeptMessages(), {});
    return {{std::make_move_iterator(taken.messages.begin()),
             std::make_move_iterator(taken.messages.end())},
            taken.dropped};
}

} // namespace crv415
