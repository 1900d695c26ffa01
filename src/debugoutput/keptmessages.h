#pragma once

#include <QString>
#include <QTime>

#include <vector>

namespace crv415 {

// A message printed before the Debug Output window existed, with the time it was printed,
// so that its time stamp tells when it happened rather than when the window caught up.
struct KeptDebugMessage {
    QString text;
    QTime time;
};

// The module's UserInit may print while the main window is still being created, before the
// Debug Output window exists; such messages wait here, in order.
void KeepDebugMessage(const QString &text, const QTime &time);

// Hands over every kept message, oldest first, and leaves none behind.
std::vector<KeptDebugMessage> TakeKeptDebugMessages();

} // namespace crv415
