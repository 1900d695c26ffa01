#pragma once

#include <QByteArray>

#include <functional>

namespace crv415 {

// What a check passes on of a module's output, over all the worker processes of the check:
// whole lines, until they would pass the cap; the lines after that are counted and dropped,
// and one line at the end says how much. A module that prints in a loop then leaves a log of
// a known size, and no line is cut.
class OutputCap {
public:
    // The default cap of a check: 1 MiB.
    static constexpr qint64 kDefaultBytes = 1 << 20;

    OutputCap(qint64 bytes, std::function<void(const QByteArray &)> write);

    // One whole line, with its line feed; false when it was dropped.
    bool Line(const QByteArray &line);
    // A count of repeats of a line that was passed on: passed on as well, whatever the cap.
    void Note(const QByteArray &line);
    // Writes the line about what was dropped, if anything was.
    void Finish();

    qint64 DroppedBytes() const { return droppedBytes_; }

private:
    std::function<void(const QByteArray &)> write_;
    qint64 left_;
    qint64 cap_;
    qint64 droppedBytes_ = 0;
    qint64 droppedLines_ = 0;
};

} // namespace crv415
