/*
 * Works out, from a fixed window size and the layout's own measures, where the window paints over
 * a module's drawing. The rectangles are in the drawing area's coordinates, so the menu bar's
 * height is already taken off.
 */
#include "headless/checkframe.h"

#include "core/algorithmpanels.h"
#include "editor/colorconversion.h"
#include "editor/modulepixels.h"
#include "ui/frmcrv415layout.h"

#include <QGuiApplication>
#include <QPalette>

namespace crv415 {

namespace {

constexpr QSize kWindowSize(800, 600);
constexpr int kMenuBarHeight = 19;

} // namespace

QSize CheckDrawingArea() {
    return {kWindowSize.width(), kWindowSize.height() - kMenuBarHeight - kStatusBarHeight};
}

TColor CheckBackground() {
    return ToTColor(QGuiApplication::palette().color(QPalette::Window));
}

std::vector<QRect> CheckOwnAreas(size_t algorithm, const std::vector<TPoint> &points,
                                 int32_t radius) {
    std::vector<QRect> areas = ControlPointAreas(points, radius);
    const QSize area = CheckDrawingArea();
    const AlgorithmPanels *panels = PanelsForAlgorithm(static_cast<int>(algorithm));
    // An algorithm without panels counts as one without a knot bar.
    const int knotBar = panels && panels->knots ? kKnotBarHeight : 0;
    // The column ends where the knot bar starts, since the bar takes the full width.
    areas.emplace_back(0, 0, kColumnWidth, area.height() - knotBar);
    if (knotBar > 0) {
        areas.emplace_back(0, area.height() - knotBar, area.width(), knotBar);
    }
    return areas;
}

} // namespace crv415
