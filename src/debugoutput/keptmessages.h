#pragma once

#include <QString>
#include <QTime>

#include <cstdint>
#include <vector>

namespace crv415 {

// A message printed before the Debug Output window existed, with the time it was printed,
// so that its time stamp tells when it happened rather than when the window caught up.
struct KeptDebugMessage {
    QString text;
    QTime time;
    // The line is the next of the message the previous line belongs to.
    bool continuesMessage = false;
};

// What the window takes over: the kept messages, oldest first, and how many older ones were
// dropped to stay within the capacity. The window numbers the messages after the dropped.
struct KeptDebugMessages {
    std::vector<KeptDebugMessage> messages;
    uint64_t dropped = 0;
};

// The module's UserInit may print while the main window is still being created, before the
// Debug Output window exists; such messages wait here, in order, at most capacity of them,
// the oldest dropped first. Returns the number the window will give the message: the window
// starts at 1 with the kept messages, the dropped ones counted.
int32_t KeepDebugMessage(const QString &text, const QTime &time, size_t capacity,
                         bool continuesMessage = false);

// Hands over every kept message and leaves none behind; numbering starts again at 1.
KeptDebugMessages TakeKeptDebugMessages();

} // namespace crv415
