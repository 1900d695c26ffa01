/*
 * Works out where the parts of the main window lie from layout constants and the chosen routine's
 * panels alone, so both rectangle functions agree on where the knot bar begins.
 */
#include "headless/offscreenwindow.h"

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

int KnotBarHeight(std::optional<size_t> algorithm) {
    // No routine, a routine without panels and panels without knots all give 0, so callers
    // subtract the result unchecked.
    const AlgorithmPanels *panels =
        algorithm ? PanelsForAlgorithm(static_cast<int>(*algorithm)) : nullptr;
    return panels && panels->knots ? kKnotBarHeight : 0;
}

} // namespace

QSize OffscreenSurface() {
    return {kWindowSize.width(), kWindowSize.height() - kMenuBarHeight - kStatusBarHeight};
}

TColor OffscreenBackground() {
    return ToTColor(QGuiApplication::palette().color(QPalette::Window));
}

QRect OffscreenDrawingArea(std::optional<size_t> algorithm) {
    const QSize surface = OffscreenSurface();
    return {kColumnWidth, 0, surface.width() - kColumnWidth,
            surface.height() - KnotBarHeight(algorithm)};
}

std::vector<QRect> OffscreenOwnAreas(size_t algorithm, const std::vector<TPoint> &points,
                                     int32_t radius) {
    std::vector<QRect> areas = ControlPointAreas(points, radius);
    const QSize surface = OffscreenSurface();
    const int knotBar = KnotBarHeight(algorithm);
    // The column stops where the knot bar begins and the bar takes the full width, so the two
    // areas never overlap.
    areas.emplace_back(0, 0, kColumnWidth, surface.height() - knotBar);
    // Without a knot bar no empty rectangle is added.
    if (knotBar > 0) {
        areas.emplace_back(0, surface.height() - knotBar, surface.width(), knotBar);
    }
    return areas;
}

} // namespace crv415
