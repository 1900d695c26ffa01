#pragma once

#include "directcanvas.h"
#include "directcurves.h"
#include "ui/frmcrv415layout.h"

#include <crv415/usercode.h>

#include <QImage>
#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class TfrmCRV415;
class QWidget;

namespace crv415::bench {

// n control points on a wave across the free drawing area, left to right.
std::vector<TPoint> ScenePoints(int count);

// The main window with the reference module, shown on the offscreen platform at 800 x 600,
// beside the baseline canvas of the drawing area's size.
class Scene {
public:
    explicit Scene(const QString &modulePath);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Selects the routine with degree 3, shells shown at the middle shell, the given points
    // and T values, in the window and in the baseline; then lets every pending paint finish,
    // so that a benchmark starts from a quiet window.
    void Configure(Routine routine, int pointCount, int tCount);

    TfrmCRV415 &Window() const { return *window_; }
    // The window's controls, found by their object names.
    const FrmCRV415Layout &Controls() const { return controls_; }
    QWidget &Surface() const;
    DirectCanvas &Direct() const { return *direct_; }

    // Mouse events sent straight to the drawing area, so that a move carries the button
    // held as during a real drag.
    void Press(QPoint at);
    void MoveTo(QPoint to);
    void Release(QPoint at);
    // A click with Ctrl held on the release, which deletes the point there.
    void DeleteAt(QPoint at);

    // Runs the posted update requests: every repaint asked for so far is complete when it
    // returns.
    static void CompletePendingPaints();

    // Both pictures of the current configuration, outside the control column (which covers
    // the drawing area there).
    QImage SurfacePicture() const;
    QImage DirectPicture() const;

private:
    std::unique_ptr<TfrmCRV415> window_;
    FrmCRV415Layout controls_;
    std::unique_ptr<DirectCanvas> direct_;
    Qt::MouseButtons held_;
};

// Counts the paint events that reach one widget while it lives.
class PaintCounter {
public:
    explicit PaintCounter(QWidget &widget);
    ~PaintCounter();
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    int Count() const;

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
    QWidget &widget_;
};

} // namespace crv415::bench
