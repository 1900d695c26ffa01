#include "session/recoverywriter.h"

#include <utility>

namespace crv415 {

RecoveryWriter::RecoveryWriter(RecoveryStore &store, Capture capture, QObject *parent)
    : QObject(parent), store_(store), capture_(std::move(capture)) {
    pace_.setSingleShot(true);
    pace_.setInterval(kPace);
    connect(&pace_, &QTimer::timeout, this, &RecoveryWriter::Write);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetry);
    connect(&retry_, &QTimer::timeout, this, &RecoveryWriter::Write);
}

// A running timer is left alone: restarting it on every step would put the write off for as
// long as the gesture goes on.
void RecoveryWriter::Schedule() {
    if (!pace_.isActive()) {
        pace_.start();
    }
}

void RecoveryWriter::Flush() {
    if (pace_.isActive()) {
        Write();
    }
}

void RecoveryWriter::Write() {
    pace_.stop();
    Report(store_.Write(capture_()));
}

void RecoveryWriter::Claim() {
    Report(store_.Claim());
}

void RecoveryWriter::Report(const QString &error) {
    if (error.isEmpty()) {
        retry_.stop();
        if (!lastError_.isEmpty()) {
            lastError_.clear();
            emit Resumed();
        }
        return;
    }
    if (!retry_.isActive()) {
        retry_.start();
    }
    if (error != std::exchange(lastError_, error)) {
        emit Failed(error);
    }
}

} // namespace crv415
