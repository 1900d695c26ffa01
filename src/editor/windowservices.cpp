#include "editor/windowservices.h"

#include "debugoutput/tfrmdebugmain.h"
#include "editor/drawingsurface.h"
#include "editor/edithistory.h"
#include "editor/framework.h"
#include "editor/knotbar.h"
#include "editor/modulecanvas.h"
#include "editor/parameterpanel.h"

namespace crv415 {

const TPoint *WindowServices::GetPoints() const {
    return window_.Points().GetPoints();
}

int32_t WindowServices::GetPointCount() const {
    return window_.Points().GetPointCount();
}

bool WindowServices::IsDragging() const {
    return window_.Points().IsDragging();
}

int32_t WindowServices::GetDraggedIndex() const {
    return window_.Points().draggedIndex;
}

void WindowServices::SetPointRadius(int32_t radius) {
    window_.Points().pointRadius = radius;
}

void WindowServices::SetHitRadius(int32_t radius) {
    window_.Points().hitRadius = radius;
}

int32_t WindowServices::GetTCount() const {
    return window_.Parameters().GetTCount();
}

int32_t WindowServices::GetKCount() const {
    return window_.Parameters().GetKCount();
}

int32_t WindowServices::GetDegree() const {
    return window_.Parameters().GetDegree();
}

int32_t WindowServices::GetTShell() const {
    return window_.Parameters().GetTShell();
}

bool WindowServices::GetDisplayShells() const {
    return window_.Parameters().GetDisplayShells();
}

bool WindowServices::GetEPContinuity() const {
    return window_.Parameters().GetEPContinuity();
}

bool WindowServices::GetDisplayPolyline() const {
    return window_.Parameters().GetDisplayPolyline();
}

// The module's own change is no undo step.
void WindowServices::SetDisplayPolyline(bool state) {
    const EditHistory::Quiet quiet(window_.History());
    window_.Parameters().SetDisplayPolyline(state);
}

void WindowServices::SetShellRange(int32_t low, int32_t high) {
    window_.Parameters().SetShellRange(low, high);
}

const int32_t *WindowServices::GetKnots() {
    window_.EnsureKnots();
    return window_.Knots().knots.data();
}

int32_t WindowServices::GetKnotCount() {
    window_.EnsureKnots();
    return static_cast<int32_t>(window_.Knots().knots.size());
}

std::vector<int32_t> WindowServices::KnotsAsTheyAre() const {
    return window_.Knots().knots;
}

void WindowServices::DrawPolyline(const TPoint *points, int32_t count, int8_t index) {
    window_.Canvas().DrawPolyline(points, count, index);
}

void WindowServices::DrawDot(int32_t x, int32_t y, int8_t index) {
    window_.Canvas().DrawDot(x, y, index);
}

QSize WindowServices::DrawingArea() const {
    return window_.Surface()->size();
}

void WindowServices::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    if (window_.Canvas().SetPaletteColor(red, green, blue, index)) {
        window_.InvalidateSurface();
    }
}

void WindowServices::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                     int8_t index) const {
    window_.Canvas().palette.GetPaletteColor(red, green, blue, index);
}

void WindowServices::SetCaption(const QString &text) {
    window_.SetCaptionText(text);
}

void WindowServices::DebugPrint(const QString &text) {
    PostDebugMessage(text);
}

} // namespace crv415
