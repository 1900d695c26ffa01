#pragma once

#include <QString>

#include <cstdint>
#include <deque>

namespace crv415 {

// Where a line went when it was added.
enum class LinePlace { Top, Bottom };

// The lines of the Debug Output window, in the order it shows them, at a bounded cost.
//
// "Newest at top" can change between lines, and lines already there keep their places, so the
// window may hold a group of lines added at the top (newest first) above a group appended at
// the bottom (oldest first). Each group is kept oldest first in a deque of its own; the top
// group is shown reversed. Adding a line and dropping the oldest are then constant time at
// either end, whatever the window holds: the oldest line of all is the oldest of one group.
class DebugLineStore {
public:
    // What adding a line did to the rows as shown: the row the line took, and the row the
    // line dropped for it stood on (before the new line came), or -1.
    struct Added {
        qsizetype row;
        qsizetype droppedRow;
    };

    explicit DebugLineStore(qsizetype capacity);

    // Adds the line; when the store is full the oldest line goes first.
    Added Add(const QString &line, LinePlace place);
    // Empties the store and forgets what it dropped.
    void Clear();
    // Holds at most capacity lines (at least one) from now on; the oldest beyond it go now.
    void SetCapacity(qsizetype capacity);

    // The line on the given row as shown, 0 at the top.
    const QString &At(qsizetype row) const;
    // What tells the line on the row from every other line the store ever held, Clear or not.
    uint64_t IdAt(qsizetype row) const;
    qsizetype Size() const;
    qsizetype Capacity() const;
    // How many lines were dropped to stay within the capacity since the last Clear.
    uint64_t Dropped() const;

    // Calls visit(line) for every line, oldest first.
    template <class Visit>
    void ForEachOldestFirst(Visit &&visit) const;

private:
    struct Line {
        uint64_t sequence;
        QString text;
    };

    // True when the oldest line of all is the top group's.
    bool OldestIsAtTop() const;
    void DropOldest(Added &added);
    const Line &LineAt(qsizetype row) const;

    qsizetype capacity_;
    uint64_t nextSequence_ = 0;
    uint64_t dropped_ = 0;
    std::deque<Line> top_;
    std::deque<Line> bottom_;
};

template <class Visit>
void DebugLineStore::ForEachOldestFirst(Visit &&visit) const {
    auto top = top_.begin();
    auto bottom = bottom_.begin();
    while (top != top_.end() || bottom != bottom_.end()) {
        if (bottom == bottom_.end() || (top != top_.end() && top->sequence < bottom->sequence)) {
            visit(top->text);
            ++top;
        } else {
            visit(bottom->text);
            ++bottom;
        }
    }
}

} // namespace crv415
