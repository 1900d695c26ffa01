/*
 * Forwards each service call a module makes to the window part that holds the data: points,
 * parameters, knots, canvas or the widgets themselves. Nothing is cached here, so an answer
 * reflects the state at the moment of the call. Two paths do more than forward: knots are brought
 * up to date before they are read, and a palette change asks the drawing area to repaint.
 */
#include "editor/windowservices.h"

#include "core/pointeditor.h"
#include "debugoutput/tfrmdebugmain.h"
#include "editor/edithistory.h"
#include "editor/knotbar.h"
#include "editor/modulecanvas.h"
#include "editor/parameterpanel.h"

#include <QWidget>

namespace crv415 {

// The knots depend on both the number of points and the degree, so both current values go in each
// time. GetKnots and GetKnotCount both call this, so that either may be called first.
void WindowServices::EnsureKnots() {
    knots_.EnsureKnots(points_.GetPointCount(), parameters_.GetDegree());
}

const TPoint *WindowServices::GetPoints() const {
    return points_.GetPoints();
}

int32_t WindowServices::GetPointCount() const {
    return points_.GetPointCount();
}

bool WindowServices::IsDragging() const {
    return points_.IsDragging();
}

int32_t WindowServices::GetDraggedIndex() const {
    return points_.draggedIndex;
}

void WindowServices::SetPointRadius(int32_t radius) {
    points_.pointRadius = radius;
}

void WindowServices::SetHitRadius(int32_t radius) {
    points_.hitRadius = radius;
}

int32_t WindowServices::GetTCount() const {
    return parameters_.GetTCount();
}

int32_t WindowServices::GetKCount() const {
    return parameters_.GetKCount();
}

int32_t WindowServices::GetDegree() const {
    return parameters_.GetDegree();
}

int32_t WindowServices::GetTShell() const {
    return parameters_.GetTShell();
}

bool WindowServices::GetDisplayShells() const {
    return parameters_.GetDisplayShells();
}

bool WindowServices::GetEPContinuity() const {
    return parameters_.GetEPContinuity();
}

bool WindowServices::GetDisplayPolyline() const {
    return parameters_.GetDisplayPolyline();
}

// The module's own change is no undo step.
void WindowServices::SetDisplayPolyline(bool state) {
    // Has to be a named local: it lives to the end of the function and so covers the call below,
    // where a temporary would be gone before it.
    const EditHistory::Quiet quiet(history_);
    parameters_.SetDisplayPolyline(state);
}

void WindowServices::SetShellRange(int32_t low, int32_t high) {
    parameters_.SetShellRange(low, high);
}

// The pointer leads into the knot bar's own vector, so a later change to that vector can leave it
// dangling. Fetch it again rather than keep it.
const int32_t *WindowServices::GetKnots() {
    EnsureKnots();
    return knots_.knots.data();
}

int32_t WindowServices::GetKnotCount() {
    EnsureKnots();
    return static_cast<int32_t>(knots_.knots.size());
}

// Returns a copy and skips EnsureKnots, which keeps it const; the knots may therefore not fit the
// present point count or degree.
std::vector<int32_t> WindowServices::KnotsAsTheyAre() const {
    return knots_.knots;
}

void WindowServices::DrawPolyline(const TPoint *points, int32_t count, int8_t index) {
    canvas_.DrawPolyline(points, count, index);
}

void WindowServices::DrawDot(int32_t x, int32_t y, int8_t index) {
    canvas_.DrawDot(x, y, index);
}

QSize WindowServices::DrawingArea() const {
    return surface_.size();
}

void WindowServices::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    // A repaint is requested only when the canvas answers true.
    if (canvas_.SetPaletteColor(red, green, blue, index)) {
        surface_.update();
    }
}

void WindowServices::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                     int8_t index) const {
    canvas_.palette.GetPaletteColor(red, green, blue, index);
}

// The caption exactly as given: Qt reads "[*]" in a title as the place of its
// modified-document mark and shows "[*][*]" as "[*]".
void WindowServices::SetCaption(const QString &text) {
    window_.setWindowTitle(QString(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void WindowServices::DebugPrint(const QString &text) {
    PostDebugMessage(text);
}

} // namespace crv415
