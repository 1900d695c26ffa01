#include "session/recoverywriter.h"

#include "core/programoutput.h"

namespace crv415 {

RecoveryWriter::RecoveryWriter(RecoveryStore &store, Capture capture, QObject *parent)
    : QObject(parent), store_(store), capture_(std::move(capture)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelay);
    connect(&timer_, &QTimer::timeout, this, [this] { WriteNow(); });
}

// A running timer is left alone: restarting it on every change would put the write off for
// as long as the changes go on.
void RecoveryWriter::Schedule() {
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void RecoveryWriter::Flush() {
    if (timer_.isActive()) {
        timer_.stop();
        WriteNow();
    }
}

void RecoveryWriter::WriteNow() {
    const QString error = store_.Write(capture_());
    if (!error.isEmpty() && error != lastError_) {
        PrintProgramLine(QStringLiteral("the session cannot be kept for recovery: ") + error);
    }
    lastError_ = error;
}

} // namespace crv415
