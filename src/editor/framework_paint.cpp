// Painting, the palette and the two drawing services.
#include "editor/clippeddrawing.h"
#include "editor/colorconversion.h"
#include "editor/drawingsurface.h"
#include "editor/framework.h"
#include "usercode/moduleguard.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPainter>

namespace {

// The canvas belongs to one repaint, however the repaint ends.
class CanvasScope {
public:
    // Holds the window's pointer by reference, so the destructor clears that member itself. A copy
    // would clear it too, perhaps while the repaint still runs, hence the deleted copy operations.
    CanvasScope(QPainter *&canvas, QPainter &painter) : canvas_(canvas) { canvas_ = &painter; }
    ~CanvasScope() { canvas_ = nullptr; }
    CanvasScope(const CanvasScope &) = delete;
    CanvasScope &operator=(const CanvasScope &) = delete;

private:
    QPainter *&canvas_;
};

} // namespace

void TfrmCRV415::FormPaint(QPainter &painter) {
    const CanvasScope scope(canvas_, painter);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor pointColor = crv415::ToQColor(palette.GetPaletteEntry(crv415::Palette::kPointEntry));
    // Widened to 64 bits so the box around a point near the end of the int32_t range cannot
    // overflow: X = 2147483647 with r = 5 gives a right edge of 2147483652.
    const int64_t r = pointRadius;
    for (const TPoint &p : points) {
        crv415::DrawEllipseInArea(painter, surface_->rect(), p.X - r, p.Y - r, p.X + r, p.Y + r,
                                  pointColor);
    }
    if (GetDisplayPolyline()) {
        DrawPolyline(points.data(), GetPointCount(), crv415::Palette::kPolylineEntry);
    }
    if (currentDraw && suspension_.isEmpty()) {
        // DrawPolyline leaves its pen set on this painter. The save and restore pair takes back
        // such changes, after a fault too, since CallModule hands the fault back as a value.
        painter.save();
        QElapsedTimer clock;
        clock.start();
        const auto fault = crv415::CallModule(currentDraw);
        lastRoutineNanoseconds_ = clock.nsecsElapsed();
        painter.restore();
        if (fault) {
            RoutineFaulted(CurrentAlgorithmName(), *fault);
        }
    }
    // Tested again rather than in an else branch, so a suspension that begins during the call
    // above shows its notice in this same repaint.
    if (!suspension_.isEmpty()) {
        DrawSuspensionNotice(painter);
    }
}

crv415::TColor TfrmCRV415::GetPaletteEntry(int8_t index) const {
    return palette.GetPaletteEntry(index);
}

void TfrmCRV415::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue, int8_t index) const {
    palette.GetPaletteColor(red, green, blue, index);
}

void TfrmCRV415::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    if (!palette.SetPaletteColor(red, green, blue, index)) {
        return;
    }
    if (index == crv415::Palette::kBackgroundEntry) {
        SetColor(crv415::ToQColor(palette.GetPaletteEntry(index)));
    }
}

void TfrmCRV415::SetColor(const QColor &color) {
    // Stops here when nothing changes: a routine that sets the same background on each repaint
    // would otherwise request a further repaint every time.
    if (color == color_) {
        return;
    }
    color_ = color;
    InvalidateSurface();
}

void TfrmCRV415::DrawPolyline(const TPoint *polyline, int32_t count, int8_t index) {
    // Outside FormPaint there is no canvas and the call does nothing. The count test also covers
    // an empty point list, which FormPaint passes on unchecked.
    if (!canvas_ || !polyline || count < 2) {
        return;
    }
    canvas_->setPen(QPen(crv415::ToQColor(GetPaletteEntry(index)), 1));
    polylineBuffer_.resize(count);
    for (int32_t i = 0; i < count; ++i) {
        polylineBuffer_[i] = QPoint(polyline[i].X, polyline[i].Y);
    }
    crv415::DrawPolylineInArea(*canvas_, surface_->rect(), polylineBuffer_.constData(), count);
}

void TfrmCRV415::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (!canvas_) {
        return;
    }
    // A dot at x = 10 spans 8 to 12; the 64-bit copies keep that sum from overflowing at the ends
    // of the range.
    const int64_t cx = x;
    const int64_t cy = y;
    crv415::DrawEllipseInArea(*canvas_, surface_->rect(), cx - 2, cy - 2, cx + 2, cy + 2,
                              crv415::ToQColor(GetPaletteEntry(index)));
}

bool TfrmCRV415::GetDisplayPolyline() const {
    return chkDisplyPolyline->isChecked();
}

// A change runs the box's own handler, exactly as a click does.
void TfrmCRV415::SetDisplayPolyline(bool state) {
    chkDisplyPolyline->setChecked(state);
}

void TfrmCRV415::chkDisplyPolylineClick() {
    InvalidateSurface();
}
