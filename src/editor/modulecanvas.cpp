#include "editor/modulecanvas.h"

#include "editor/colorconversion.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace crv415 {

namespace {

// The ellipse inscribed in the box from (left, top) to (right, bottom), the
// right and bottom edges left out, outline and filling in one colour. A
// one-pixel outline of a rectangle w x h covers w + 1 pixels, so the box is
// drawn one pixel smaller.
void DrawEllipse(QPainter &painter, int64_t left, int64_t top, int64_t right, int64_t bottom,
                 const QColor &color) {
    const QRectF box = QRectF(QPointF(static_cast<double>(left), static_cast<double>(top)),
                              QPointF(static_cast<double>(right), static_cast<double>(bottom)))
                           .normalized();
    if (box.isEmpty()) {
        return;
    }
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawEllipse(box.adjusted(0, 0, -1, -1));
}

// Past this many points the polyline buffer is given back after drawing, so one
// huge polyline does not keep its memory for the rest of the run.
constexpr int kKeptPolylinePoints = 1 << 16;

} // namespace

ModuleCanvas::ModuleCanvas(const QColor &background)
    : startBackground_(background), background_(background) {
    // Entry 6 copies the background.
    palette.SetDefaults(ToTColor(background));
}

void ModuleCanvas::Paint(QPainter &painter, const std::vector<TPoint> &points, int32_t pointRadius,
                         bool displayPolyline, const std::function<void()> &drawModule) {
    // The canvas belongs to this repaint, however the repaint ends.
    const QScopedValueRollback<QPainter *> scope(canvas_, &painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor pointColor = ToQColor(palette.GetPaletteEntry(Palette::kPointEntry));
    const int64_t r = pointRadius;
    for (const TPoint &p : points) {
        DrawEllipse(painter, p.X - r, p.Y - r, p.X + r, p.Y + r, pointColor);
    }
    if (displayPolyline) {
        DrawPolyline(points.data(), static_cast<int32_t>(points.size()), Palette::kPolylineEntry);
    }
    painter.save();
    drawModule();
    painter.restore();
}

void ModuleCanvas::DrawNotice(QPainter &painter, const QString &text, QSize area) const {
    constexpr int kLeft = 208;
    constexpr int kTop = 8;
    const QRect box(kLeft, kTop, std::max(1, area.width() - kLeft - kTop),
                    area.height() - 2 * kTop);
    painter.setPen(background_.lightness() < 128 ? Qt::white : Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void ModuleCanvas::DrawPolyline(const TPoint *polyline, int32_t count, int8_t index) {
    if (!canvas_ || !polyline || count < 2) {
        return;
    }
    canvas_->setPen(QPen(ToQColor(palette.GetPaletteEntry(index)), 1));
    polylineBuffer_.resize(count);
    for (int32_t i = 0; i < count; ++i) {
        polylineBuffer_[i] = QPoint(polyline[i].X, polyline[i].Y);
    }
    canvas_->drawPolyline(polylineBuffer_);
    if (polylineBuffer_.capacity() > kKeptPolylinePoints) {
        polylineBuffer_ = QPolygon();
    }
}

void ModuleCanvas::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (!canvas_) {
        return;
    }
    const int64_t cx = x;
    const int64_t cy = y;
    DrawEllipse(*canvas_, cx - 2, cy - 2, cx + 2, cy + 2, ToQColor(palette.GetPaletteEntry(index)));
}

bool ModuleCanvas::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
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
