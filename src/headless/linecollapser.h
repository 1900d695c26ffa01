#pragma once

#include <QByteArray>

#include <functional>

namespace crv415 {

// Passes text on line by line, except that a line repeating the one before it is counted
// instead of passed on; the count follows as "... N more times" once a different line comes
// or the text ends. A faulting routine run over many scenes says the same thing each time.
class LineCollapser {
public:
    // write receives whole lines with their line feed.
    explicit LineCollapser(std::function<void(const QByteArray &)> write);

    // Any piece of the text; a line cut between two pieces is joined.
    void Add(const QByteArray &text);
    // Passes on what is still held: a last line without a line feed and the count.
    void Finish();

private:
    void Line(const QByteArray &line);
    void FlushRepeats();

    std::function<void(const QByteArray &)> write_;
    QByteArray partial_;
    QByteArray last_;
    bool hasLast_ = false;
    qint64 repeats_ = 0;
};

} // namespace crv415
