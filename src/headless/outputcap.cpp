/*
 * Forwards lines while they fit in the bytes left and, from the first that does not, only counts
 * them until Finish reports the totals.
 */
#include "headless/outputcap.h"

#include <QString>

namespace crv415 {

OutputCap::OutputCap(qint64 bytes, std::function<void(const QByteArray &)> write)
    : write_(std::move(write)), left_(bytes), cap_(bytes) {}

bool OutputCap::Line(const QByteArray &line) {
    // One dropped line closes the cap: with 10 bytes left a 12-byte line is dropped, and so is a
    // 3-byte line after it.
    if (droppedLines_ == 0 && line.size() <= left_) {
        left_ -= line.size();
        write_(line);
        return true;
    }
    droppedBytes_ += line.size();
    ++droppedLines_;
    return false;
}

void OutputCap::Note(const QByteArray &line) {
    write_(line);
}

void OutputCap::Finish() {
    if (droppedLines_ == 0) {
        return;
    }
    write_(QStringLiteral("crv415: %1 more line(s) of output, %2 bytes, were dropped: a check "
                          "passes on %3 bytes of what a module prints\n")
               .arg(droppedLines_)
               .arg(droppedBytes_)
               .arg(cap_)
               .toLocal8Bit());
    // Cleared so that a second Finish writes nothing.
    droppedBytes_ = 0;
    droppedLines_ = 0;
}

} // namespace crv415
