#pragma once

#include "core/sessionstate.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace crv415 {

// What one edit changed in a session, and only that, so that a long undo history holds the
// edits rather than whole sessions: the run of points that differs (one point for a move or an
// addition, all of them for Clear), the point dropped from the front when a full list takes a
// new one, the part of the knot text that differs, and the settings before and after. Undone on
// the session the edit left, it gives back the one before.
class SessionChange {
public:
    SessionChange(const SessionState &before, const SessionState &after);

    // before into after, and back. Only what the edit changed is set: a setting the module
    // changed meanwhile, which the edit did not touch, stays as it is.
    void Redo(SessionState &state) const;
    void Undo(SessionState &state) const;

    // The memory the change holds, its own size included.
    size_t Bytes() const;

private:
    // At offset, the elements removed were replaced by those inserted.
    template <typename Sequence>
    struct Splice {
        size_t offset = 0;
        Sequence removed;
        Sequence inserted;
    };
    template <typename Sequence>
    static Splice<Sequence> Difference(const Sequence &before, const Sequence &after);
    template <typename Sequence>
    static void Replace(Sequence &sequence, size_t offset, const Sequence &out, const Sequence &in);

    // Taken from the front of the points before the splice: the oldest point, when a full list
    // takes a new one and all the others move up; otherwise none.
    std::vector<TPoint> droppedPoints_;
    Splice<std::vector<TPoint>> points_;
    Splice<QString> knotText_;
    // The settings, without the points and the knot text.
    SessionState settingsBefore_;
    SessionState settingsAfter_;
};

} // namespace crv415
