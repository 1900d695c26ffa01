#pragma once

#include <QAccessibleWidget>

namespace crv415 {

class DrawingSurface;

// What assistive technology sees of the drawing area: a graphic named "Drawing area" whose
// description gives the control points and the chosen one.
class DrawingAreaAccessible : public QAccessibleWidget {
public:
    explicit DrawingAreaAccessible(DrawingSurface *surface);

    QString text(QAccessible::Text kind) const override;

    // The factory that gives the drawing surface this interface; installed once.
    static void InstallFactory();
};

} // namespace crv415
