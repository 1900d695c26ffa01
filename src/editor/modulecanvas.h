#pragma once

#include "core/palette.h"
#include "usercode/drawingrecord.h"

#include <crv415/usercode.h>

#include <QColor>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace crv415 {

// The window's own part of a picture, under the module's drawing: the control points' discs of
// pointRadius in palette entry 5 and, when displayPolyline, their polyline in entry 4, within
// area.
void PaintControlPoints(QPainter &painter, const QRect &area, const Palette &palette,
                        const std::vector<TPoint> &points, int32_t pointRadius,
                        bool displayPolyline);

// The picture of one repaint: the palette, the background, the control points
// and what the module draws through the drawing services, which draw only while
// a repaint is in progress.
class ModuleCanvas {
public:
    explicit ModuleCanvas(const QColor &background);

    // Paints the points and, when wanted, their polyline, then runs drawModule
    // with the drawing services pointed at painter and the painter's state kept
    // from it.
    void Paint(QPainter &painter, const QRect &area, const std::vector<TPoint> &points,
               int32_t pointRadius, bool displayPolyline, const std::function<void()> &drawModule);

    void DrawPolyline(const TPoint *polyline, int32_t count, int8_t index);
    void DrawDot(int32_t x, int32_t y, int8_t index);
    // What the drawing services draw is also kept in record from now on; null keeps nothing.
    void RecordInto(DrawingRecord *record) { record_ = record; }

    // Entry 6 is the background: setting it changes Background(). True when the
    // background changed, so that the picture must be painted again.
    bool SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index);
    // The palette and the background as they were made.
    void Reset();
    const QColor &Background() const { return background_; }

    Palette palette;

private:
    QColor startBackground_;
    QColor background_;
    // The painter of the repaint in progress; drawing services called at any
    // other time draw nothing.
    QPainter *canvas_ = nullptr;
    // The drawing area of the repaint in progress.
    QRect area_;
    // Reused by DrawPolyline so a repaint does not allocate; the services hand polylines over
    // in pieces, so it never holds more than one piece.
    QPolygon polylineBuffer_;
    DrawingRecord *record_ = nullptr;
};

} // namespace crv415
