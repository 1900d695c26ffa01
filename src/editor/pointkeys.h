#pragma once

#include "core/chosenpoint.h"

#include <QObject>
#include <QRect>

#include <functional>

class QPainter;
class QWidget;

namespace crv415 {

// The keys of the drawing area with the focus, mapped onto the chosen point, and its mark:
// ] and [ (Page Down, Page Up) choose the next or previous point, the arrows move it by 1
// pixel (10 with Shift), Delete removes it and Insert adds one at the pointer, or at the
// drawing area's centre when the pointer is elsewhere.
class PointKeys : public QObject {
    Q_OBJECT

public:
    // surface is the drawing area's widget; drawingArea gives the part the module draws in.
    PointKeys(PointEditor &points, QWidget &surface, std::function<QRect()> drawingArea,
              QObject *parent);

    // False for any other key.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A square around the chosen point, in the highlight colour.
    void PaintMark(QPainter &painter) const;

    const ChosenPoint &Chosen() const { return chosen_; }

signals:
    // The keys changed the points: one undo step.
    void Changed();

private:
    PointEditor &points_;
    ChosenPoint chosen_;
    QWidget &surface_;
    std::function<QRect()> drawingArea_;
};

} // namespace crv415
