/*
 * Records the difference between two session states and applies it in either direction. Points and
 * knot text are each cut down to one differing run by trimming what the two states share at the
 * start and at the end; the settings are kept as two copies and compared field by field on use.
 * For a list whose front point went, the constructor also tries a second form: the front point
 * apart, and a splice counted without it. That splice's offset then holds only while the front
 * point is absent, so Redo erases the point before splicing and Undo puts it back after.
 */
#include "core/sessionchange.h"

#include <algorithm>
#include <utility>

namespace crv415 {

namespace {

SessionState SettingsOf(const SessionState &state) {
    SessionState settings = state;
    settings.points = {};
    settings.knotText = QString();
    return settings;
}

// Of the settings the edit changed from from to to, state takes to's; the others stay.
void ChangeSettings(SessionState &state, const SessionState &from, const SessionState &to) {
    // The parameter is a pointer to member, so one lambda serves fields of different types.
    const auto change = [&](auto member) {
        if (from.*member != to.*member) {
            state.*member = to.*member;
        }
    };
    // A setting added to SessionState needs a line here too; without it the change would store the
    // value but neither Redo nor Undo would apply it.
    change(&SessionState::tValues);
    change(&SessionState::shell);
    change(&SessionState::levels);
    change(&SessionState::degree);
    change(&SessionState::displayShells);
    change(&SessionState::endpointContinuity);
    change(&SessionState::displayPolyline);
    change(&SessionState::algorithm);
    change(&SessionState::compareWithReference);
}

template <typename Sequence>
size_t Length(const Sequence &sequence) {
    return static_cast<size_t>(std::size(sequence));
}

// The iterators are not checked, so offset plus length must stay within whole.
std::vector<TPoint> Part(const std::vector<TPoint> &whole, size_t offset, size_t length) {
    const auto start = whole.begin() + static_cast<std::ptrdiff_t>(offset);
    return std::vector<TPoint>(start, start + static_cast<std::ptrdiff_t>(length));
}

QString Part(const QString &whole, size_t offset, size_t length) {
    return whole.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
}

void ReplacePart(std::vector<TPoint> &whole, size_t offset, size_t length,
                 const std::vector<TPoint> &by) {
    const auto start = whole.begin() + static_cast<std::ptrdiff_t>(offset);
    // Erasing invalidates start, so the insertion goes by the iterator erase returns.
    const auto next = whole.erase(start, start + static_cast<std::ptrdiff_t>(length));
    whole.insert(next, by.begin(), by.end());
}

void ReplacePart(QString &whole, size_t offset, size_t length, const QString &by) {
    whole.replace(static_cast<qsizetype>(offset), static_cast<qsizetype>(length), by);
}

} // namespace

template <typename Sequence>
SessionChange::Splice<Sequence> SessionChange::Difference(const Sequence &before,
                                                          const Sequence &after) {
    const size_t shorter = std::min(Length(before), Length(after));
    size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    // The suffix may use only what the prefix left over. From A A to A A A the prefix takes 2, so
    // the suffix stays 0 and one A is inserted at offset 2; an overlapping suffix would make the
    // lengths below wrap around.
    while (suffix < shorter - prefix &&
           before[Length(before) - 1 - suffix] == after[Length(after) - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, Part(before, prefix, Length(before) - prefix - suffix),
            Part(after, prefix, Length(after) - prefix - suffix)};
}

// A sequence that is not the one the change left (it cannot be, but the history must not
// fault if it were) gets the change at what of it there is.
template <typename Sequence>
void SessionChange::Replace(Sequence &sequence, size_t offset, const Sequence &out,
                            const Sequence &in) {
    const size_t at = std::min(offset, Length(sequence));
    ReplacePart(sequence, at, std::min(Length(out), Length(sequence) - at), in);
}

SessionChange::SessionChange(const SessionState &before, const SessionState &after)
    : points_(Difference(before.points, after.points)),
      knotText_(Difference(before.knotText, after.knotText)), settingsBefore_(SettingsOf(before)),
      settingsAfter_(SettingsOf(after)) {
    if (before.points.empty()) {
        return;
    }
    const std::vector<TPoint> rest(before.points.begin() + 1, before.points.end());
    // With 1 2 3 4 becoming 2 3 4 5, the plain splice replaces all four points, 8 stored in all.
    // Without the 1, only 5 is inserted at offset 3.
    Splice<std::vector<TPoint>> shifted = Difference(rest, after.points);
    const auto size = [](const Splice<std::vector<TPoint>> &splice) {
        return splice.removed.size() + splice.inserted.size();
    };
    // The 1 counts the dropped point itself. On a tie the plain splice stays, as when 1 2 becomes
    // 2.
    if (1 + size(shifted) < size(points_)) {
        droppedPoints_ = {before.points.front()};
        points_ = std::move(shifted);
    }
}

void SessionChange::Redo(SessionState &state) const {
    state.points.erase(state.points.begin(),
                       state.points.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                  droppedPoints_.size(), state.points.size())));
    Replace(state.points, points_.offset, points_.removed, points_.inserted);
    Replace(state.knotText, knotText_.offset, knotText_.removed, knotText_.inserted);
    ChangeSettings(state, settingsBefore_, settingsAfter_);
}

void SessionChange::Undo(SessionState &state) const {
    // To get from 2 3 4 5 back to 1 2 3 4, the 5 at offset 3 goes first, then 1 returns to the
    // front.
    Replace(state.points, points_.offset, points_.inserted, points_.removed);
    state.points.insert(state.points.begin(), droppedPoints_.begin(), droppedPoints_.end());
    Replace(state.knotText, knotText_.offset, knotText_.inserted, knotText_.removed);
    ChangeSettings(state, settingsAfter_, settingsBefore_);
}

size_t SessionChange::Bytes() const {
    const auto text = [](const QString &string) {
        // Capacity rather than size, since reserved space takes memory too.
        return static_cast<size_t>(string.capacity()) * sizeof(QChar);
    };
    return sizeof(*this) +
           (droppedPoints_.capacity() + points_.removed.capacity() + points_.inserted.capacity()) *
               sizeof(TPoint) +
           text(knotText_.removed) + text(knotText_.inserted) + text(settingsBefore_.algorithm) +
           text(settingsAfter_.algorithm);
}

} // namespace crv415
