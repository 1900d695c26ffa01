#pragma once

#include "session/recoverystore.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace crv415 {

// Keeps an instance's recovery file up to date. A complete change (a click, a parameter, an
// undo) is written at once, so that a kill loses nothing of it; the steps of a gesture that goes
// on (a drag, a slider being dragged) are written at a steady pace, once within kPace however
// many come in that time, and the gesture's end is a complete change. While writing fails, the
// write is tried again every kRetry, so that the file follows as soon as there is room again.
class RecoveryWriter : public QObject {
    Q_OBJECT

public:
    using Capture = std::function<SessionState()>;
    static constexpr int kPace = 200;
    static constexpr int kRetry = 2000;

    RecoveryWriter(RecoveryStore &store, Capture capture, QObject *parent = nullptr);

    // Captures the session and writes it now.
    void Write();
    // A step of a gesture: written within kPace.
    void Schedule();
    // Writes a scheduled session at once.
    void Flush();
    // Takes the file's slot now, so that a folder that cannot be written is reported before
    // there is anything to lose.
    void Claim();

signals:
    // Writing failed, for the first time or for another reason than the last time.
    void Failed(const QString &reason);
    // A write went through after one or more that failed.
    void Resumed();

private:
    void Report(const QString &error);

    RecoveryStore &store_;
    Capture capture_;
    QTimer pace_;
    QTimer retry_;
    // The last failure, reported once rather than on every write.
    QString lastError_;
};

} // namespace crv415
