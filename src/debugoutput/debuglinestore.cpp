/*
 * Keeps the lines in a deque, oldest first, and computes the row of each on demand instead of
 * storing it. A line's sequence number is frontSequence_ plus its index, so dropping from the
 * front renumbers nothing, and the same number serves as the line's id. Rows and indexes convert
 * through the bounds of the line's message, which Add and DropOldest keep up to date on the first
 * line still held.
 */
#include "debugoutput/debuglinestore.h"

#include <algorithm>

namespace crv415 {

DebugLineStore::DebugLineStore(qsizetype capacity) : capacity_(std::max<qsizetype>(capacity, 1)) {}

DebugLineStore::Added DebugLineStore::Add(const QString &line, bool continuesMessage) {
    Added added{0, -1};
    if (Size() >= capacity_) {
        added.droppedRow = DropOldest();
    }
    const uint64_t sequence = frontSequence_ + lines_.size();
    // With a capacity of 1 the drop has just emptied the store, so a continuing line starts a
    // message of its own.
    if (continuesMessage && !lines_.empty()) {
        const uint64_t first = lines_.back().messageFirst;
        lines_.push_back({line, first, sequence});
        lines_[static_cast<size_t>(MessageOf(Size() - 1).first)].messageLast = sequence;
    } else {
        lines_.push_back({line, sequence, sequence});
    }
    added.row = RowOf(Size() - 1);
    return added;
}

void DebugLineStore::Clear() {
    // Moving past the old numbers keeps ids from before from matching new lines.
    frontSequence_ += lines_.size();
    lines_.clear();
    dropped_ = 0;
}

void DebugLineStore::SetCapacity(qsizetype capacity) {
    capacity_ = std::max<qsizetype>(capacity, 1);
    while (Size() > capacity_) {
        DropOldest();
    }
}

void DebugLineStore::SetNewestAtTop(bool on) {
    newestAtTop_ = on;
}

bool DebugLineStore::NewestAtTop() const {
    return newestAtTop_;
}

std::pair<qsizetype, qsizetype> DebugLineStore::MessageOf(qsizetype index) const {
    // The message's first line may be dropped already; its oldest held line then stands in.
    const uint64_t first =
        std::max(lines_[static_cast<size_t>(index)].messageFirst, frontSequence_);
    const auto firstIndex = static_cast<qsizetype>(first - frontSequence_);
    const auto lastIndex = static_cast<qsizetype>(
        lines_[static_cast<size_t>(firstIndex)].messageLast - frontSequence_);
    return {firstIndex, lastIndex};
}

// Newest at top, the messages are shown newest first and each message's lines in reading
// order: counted from the bottom, the line with index i stands where its mirror image
// within its message would stand counted from the top.
qsizetype DebugLineStore::RowOf(qsizetype index) const {
    if (!newestAtTop_) {
        return index;
    }
    const auto [first, last] = MessageOf(index);
    // With messages at indexes 0, 1 to 3 and 4, index 1 gets row 4 - (1 + 3 - 1) = 1 and index 3
    // gets row 3.
    return Size() - 1 - (first + last - index);
}

qsizetype DebugLineStore::IndexAt(qsizetype row) const {
    if (!newestAtTop_) {
        return row;
    }
    // Mirroring stays within a message, so this index already lies in the right one: row 1 above
    // gives 3, then 1 + 3 - 3 = 1.
    const qsizetype fromBottom = Size() - 1 - row;
    const auto [first, last] = MessageOf(fromBottom);
    return first + last - fromBottom;
}

const QString &DebugLineStore::At(qsizetype row) const {
    return lines_[static_cast<size_t>(IndexAt(row))].text;
}

uint64_t DebugLineStore::IdAt(qsizetype row) const {
    return frontSequence_ + static_cast<uint64_t>(IndexAt(row));
}

qsizetype DebugLineStore::RowOfId(uint64_t id) const {
    // Testing the lower bound first keeps the unsigned subtraction from wrapping.
    if (id < frontSequence_ || id - frontSequence_ >= lines_.size()) {
        return -1;
    }
    return RowOf(static_cast<qsizetype>(id - frontSequence_));
}

qsizetype DebugLineStore::Size() const {
    return static_cast<qsizetype>(lines_.size());
}

qsizetype DebugLineStore::Capacity() const {
    return capacity_;
}

uint64_t DebugLineStore::Dropped() const {
    return dropped_;
}

qsizetype DebugLineStore::DropOldest() {
    // Taken before the removal, which changes Size() and the message bounds.
    const qsizetype row = RowOf(0);
    const Line oldest = std::move(lines_.front());
    lines_.pop_front();
    ++frontSequence_;
    // The message's next line, if it has one, is now its first held.
    if (!lines_.empty() && lines_.front().messageFirst == oldest.messageFirst) {
        lines_.front().messageLast = oldest.messageLast;
    }
    ++dropped_;
    return row;
}

} // namespace crv415
