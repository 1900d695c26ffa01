#pragma once

#include <QString>

#include <cstdint>
#include <deque>

namespace crv415 {

// The lines of the Debug Output window, oldest first, at a bounded cost, and the order the
// window shows them in.
//
// A message can be several lines (what the module wrote to standard output in one go); its
// lines stay in reading order whichever end the newest message is shown at. Each line knows
// the first line of its message, and a message's first line still held knows its last, so
// that a row finds its line in constant time in either order, and adding a line or dropping
// the oldest is constant time too, whatever the store holds.
class DebugLineStore {
public:
    // What adding a line did to the rows as shown: the row the line dropped for it stood on
    // (before the new line came), or -1; then the row the line took.
    struct Added {
        qsizetype row;
        qsizetype droppedRow;
    };

    explicit DebugLineStore(qsizetype capacity);

    // Adds the line as a message of its own, or as the next line of the message the previous
    // line belongs to; when the store is full the oldest line goes first.
    Added Add(const QString &line, bool continuesMessage = false);
    // Empties the store and forgets what it dropped.
    void Clear();
    // Holds at most capacity lines (at least one) from now on; the oldest beyond it go now.
    void SetCapacity(qsizetype capacity);
    // Shows the newest message at the top (row 0) or at the bottom, every line in that order.
    void SetNewestAtTop(bool on);
    bool NewestAtTop() const;

    // The line on the given row as shown, 0 at the top.
    const QString &At(qsizetype row) const;
    // What tells the line on the row from every other line the store ever held, Clear or not.
    uint64_t IdAt(qsizetype row) const;
    // The row of the line with the id as shown now; -1 once it is no longer held.
    qsizetype RowOfId(uint64_t id) const;
    qsizetype Size() const;
    qsizetype Capacity() const;
    // How many lines were dropped to stay within the capacity since the last Clear.
    uint64_t Dropped() const;

    // Calls visit(line) for every line, oldest first.
    template <class Visit>
    void ForEachOldestFirst(Visit &&visit) const;

private:
    struct Line {
        QString text;
        // The sequence number of the first line of the line's message (perhaps dropped).
        uint64_t messageFirst;
        // On the first line of a message still held: the sequence number of its last line.
        uint64_t messageLast;
    };

    // Where the line with the given index (0 oldest) stands as shown, and back.
    qsizetype RowOf(qsizetype index) const;
    qsizetype IndexAt(qsizetype row) const;
    // The indexes of the first and last line held of the message of the line at index.
    std::pair<qsizetype, qsizetype> MessageOf(qsizetype index) const;
    qsizetype DropOldest();

    qsizetype capacity_;
    bool newestAtTop_ = false;
    // The sequence number of the oldest line held; lines are numbered on from it.
    uint64_t frontSequence_ = 0;
    uint64_t dropped_ = 0;
    std::deque<Line> lines_;
};

template <class Visit>
void DebugLineStore::ForEachOldestFirst(Visit &&visit) const {
    for (const Line &line : lines_) {
        visit(line.text);
    }
}

} // namespace crv415
