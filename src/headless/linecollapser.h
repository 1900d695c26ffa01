#pragma once

#include <QByteArray>

#include <functional>

namespace crv415 {

// Passes text on line by line, except that a line repeating the one before it is counted
// instead of passed on; the count follows as "... N more times" once a different line comes
// or the text ends. A faulting routine run over many scenes says the same thing each time.
// Lines of the Debug Output echo ("[12:00:01.250] 17: text") repeat when their text does: the
// time stamp and the number differ from line to line. A line longer than kLongestLine is
// passed on shortened to that, with a note, rather than held whole or cut in two.
class LineCollapser {
public:
    // write receives whole lines with their line feed.
    static constexpr qsizetype kLongestLine = 64 * 1024;

    // write receives whole lines with their line feed; note, when given, the counts instead.
    explicit LineCollapser(std::function<void(const QByteArray &)> write,
                           std::function<void(const QByteArray &)> note = {});

    // Any piece of the text; a line cut between two pieces is joined.
    void Add(const QByteArray &text);
    // Passes on what is still held: a last line without a line feed and the count.
    void Finish();

private:
    void Line(const QByteArray &line);
    void FlushRepeats();
    void EndSkipping();

    std::function<void(const QByteArray &)> write_;
    std::function<void(const QByteArray &)> note_;
    QByteArray partial_;
    QByteArray last_;
    // The rest of a line that was too long is dropped up to its line feed.
    bool skipping_ = false;
    qint64 skipped_ = 0;
    bool hasLast_ = false;
    qint64 repeats_ = 0;
};

} // namespace crv415
