#pragma once

#include "session/recoverystore.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace crv415 {

// Keeps an instance's recovery file up to date: after a change the session is captured and
// written once within RecoveryWriter::kDelay, however many changes come in that time, so a
// slider swept across its range writes a few times, not once per step.
class RecoveryWriter : public QObject {
    Q_OBJECT

public:
    using Capture = std::function<SessionState()>;
    static constexpr int kDelay = 500;

    RecoveryWriter(RecoveryStore &store, Capture capture, QObject *parent = nullptr);

    void Schedule();
    // Writes a scheduled session at once.
    void Flush();

private:
    void WriteNow();

    RecoveryStore &store_;
    Capture capture_;
    QTimer timer_;
    // The last failure, reported once rather than on every write.
    QString lastError_;
};

} // namespace crv415
