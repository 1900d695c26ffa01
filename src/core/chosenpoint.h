#pragma once

#include "core/pointeditor.h"

#include <QString>

#include <cstdint>

namespace crv415 {

// The point the keyboard edits: one of the editor's points, by its place in the list. It
// stays at its place while the mouse and undo change the list, and is the last point once the
// list is shorter. Plain logic; the window maps the keys onto it.
class ChosenPoint {
public:
    explicit ChosenPoint(PointEditor &editor) : editor_(editor) {}

    // The chosen point's index; -1 when there are no points.
    int32_t Index() const;
    // The next or the previous point, round the list.
    void Next();
    void Previous();
    // False when there is no point to move.
    bool MoveBy(int32_t dx, int32_t dy);
    // Removes the chosen point; the one after it (or the new last one) is chosen next. False
    // when there is none.
    bool Remove();
    // Adds a point as a click there would, and chooses it.
    void Insert(TPoint at);

    // For assistive technology: "3 control points; point 2 of 3 chosen, at 120, 45".
    QString Description() const;

private:
    PointEditor &editor_;
    int32_t index_ = 0;
};

} // namespace crv415
