/*
 * Paints one repaint's picture in two layers: the control points with their optional polyline,
 * then whatever the module draws through DrawPolyline and DrawDot. Paint sets canvas_ and area_
 * before it runs drawModule, and those two services draw only while canvas_ is set. Each shape
 * they accept also goes to record_ when there is one. SetPaletteColor and Reset keep background_
 * in step with the palette's background entry.
 */
#include "editor/modulecanvas.h"

#include "editor/clippeddrawing.h"
#include "editor/colorconversion.h"

#include <QPainter>
#include <QScopedValueRollback>

namespace crv415 {

void PaintControlPoints(QPainter &painter, const QRect &area, const Palette &palette,
                        const std::vector<TPoint> &points, int32_t pointRadius,
                        bool displayPolyline) {
    // Paint calls this before its save(), so the hint stays in force for the module's shapes as
    // well.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor pointColor = ToQColor(palette.GetPaletteEntry(Palette::kPointEntry));
    // Widened so that the box is computed in 64 bits: a point near the int32_t limits cannot
    // overflow it.
    const int64_t r = pointRadius;
    for (const TPoint &p : points) {
        DrawEllipseInArea(painter, area, p.X - r, p.Y - r, p.X + r, p.Y + r, pointColor);
    }
    if (displayPolyline && points.size() >= 2) {
        painter.setPen(QPen(ToQColor(palette.GetPaletteEntry(Palette::kPolylineEntry)), 1));
        QPolygon polyline(static_cast<qsizetype>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            polyline[static_cast<qsizetype>(i)] = QPoint(points[i].X, points[i].Y);
        }
        DrawPolylineInArea(painter, area, polyline.constData(),
                           static_cast<int32_t>(points.size()));
    }
}

ModuleCanvas::ModuleCanvas(const QColor &background)
    : startBackground_(background), background_(background) {
    // Entry 6 copies the background.
    palette.SetDefaults(ToTColor(background));
}

void ModuleCanvas::Paint(QPainter &painter, const QRect &area, const std::vector<TPoint> &points,
                         int32_t pointRadius, bool displayPolyline,
                         const std::function<void()> &drawModule) {
    // The canvas belongs to this repaint, however the repaint ends.
    const QScopedValueRollback<QPainter *> scope(canvas_, &painter);
    area_ = area;
    PaintControlPoints(painter, area, palette, points, pointRadius, displayPolyline);
    painter.save();
    drawModule();
    painter.restore();
}

void ModuleCanvas::DrawPolyline(const TPoint *polyline, int32_t count, int8_t index) {
    if (!canvas_ || !polyline || count < 2) {
        return;
    }
    // Recorded as given, before any clipping to area_, and with the colour looked up now, so a
    // later palette change does not alter the record.
    if (record_) {
        record_->AddPolyline(polyline, count, palette.GetPaletteEntry(index));
    }
    canvas_->setPen(QPen(ToQColor(palette.GetPaletteEntry(index)), 1));
    polylineBuffer_.resize(count);
    for (int32_t i = 0; i < count; ++i) {
        polylineBuffer_[i] = QPoint(polyline[i].X, polyline[i].Y);
    }
    DrawPolylineInArea(*canvas_, area_, polylineBuffer_.constData(), count);
}

void ModuleCanvas::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (!canvas_) {
        return;
    }
    if (record_) {
        record_->AddDot(x, y, palette.GetPaletteEntry(index));
    }
    // A dot at (10, 20) gets the box from (8, 18) to (12, 22).
    const int64_t cx = x;
    const int64_t cy = y;
    DrawEllipseInArea(*canvas_, area_, cx - 2, cy - 2, cx + 2, cy + 2,
                      ToQColor(palette.GetPaletteEntry(index)));
}

bool ModuleCanvas::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    // False also covers a successful change of another entry: the palette then holds the new
    // colour although the background is the same.
    if (!palette.SetPaletteColor(red, green, blue, index) || index != Palette::kBackgroundEntry) {
        return false;
    }
    const QColor background = ToQColor(palette.GetPaletteEntry(index));
    if (background == background_) {
        return false;
    }
    background_ = background;
    return true;
}

void ModuleCanvas::Reset() {
    palette.SetDefaults(ToTColor(startBackground_));
    background_ = startBackground_;
}

} // namespace crv415
