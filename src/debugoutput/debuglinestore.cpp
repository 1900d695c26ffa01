#include "debugoutput/debuglinestore.h"

#include <algorithm>

namespace crv415 {

DebugLineStore::DebugLineStore(qsizetype capacity) : capacity_(std::max<qsizetype>(capacity, 1)) {}

DebugLineStore::Added DebugLineStore::Add(const QString &line, LinePlace place) {
    Added added{0, -1};
    if (Size() >= capacity_) {
        DropOldest(added);
    }
    if (place == LinePlace::Top) {
        top_.push_back({nextSequence_++, line});
        added.row = 0;
    } else {
        bottom_.push_back({nextSequence_++, line});
        added.row = Size() - 1;
    }
    return added;
}

void DebugLineStore::Clear() {
    top_.clear();
    bottom_.clear();
    dropped_ = 0;
}

void DebugLineStore::SetCapacity(qsizetype capacity) {
    capacity_ = std::max<qsizetype>(capacity, 1);
    Added ignored{0, -1};
    while (Size() > capacity_) {
        DropOldest(ignored);
    }
}

const DebugLineStore::Line &DebugLineStore::LineAt(qsizetype row) const {
    const auto topSize = static_cast<qsizetype>(top_.size());
    if (row < topSize) {
        return top_[static_cast<size_t>(topSize - 1 - row)];
    }
    return bottom_[static_cast<size_t>(row - topSize)];
}

const QString &DebugLineStore::At(qsizetype row) const {
    return LineAt(row).text;
}

uint64_t DebugLineStore::IdAt(qsizetype row) const {
    return LineAt(row).sequence;
}

qsizetype DebugLineStore::Size() const {
    return static_cast<qsizetype>(top_.size() + bottom_.size());
}

qsizetype DebugLineStore::Capacity() const {
    return capacity_;
}

uint64_t DebugLineStore::Dropped() const {
    return dropped_;
}

bool DebugLineStore::OldestIsAtTop() const {
    if (top_.empty()) {
        return false;
    }
    return bottom_.empty() || top_.front().sequence < bottom_.front().sequence;
}

void DebugLineStore::DropOldest(Added &added) {
    // The oldest line of either group stands where the two groups meet.
    const auto topSize = static_cast<qsizetype>(top_.size());
    if (OldestIsAtTop()) {
        top_.pop_front();
        added.droppedRow = topSize - 1;
    } else {
        bottom_.pop_front();
        added.droppedRow = topSize;
    }
    ++dropped_;
}

} // namespace crv415
