/*
 * Passes each question about points, parameters and knots on to the wrapped host, while palette
 * changes and the polyline switch stay in members here. Drawing calls look up their colour in this
 * object's own palette and go to the record set with RecordInto; while that is null they do
 * nothing. Reset undoes the palette and switch changes but leaves the record pointer as it is.
 */
#include "usercode/referenceservices.h"

namespace crv415 {

// The host is held by reference, so it must outlive this object. The background is kept as well as
// put into the palette, because Reset needs it again.
ReferenceServices::ReferenceServices(ServiceHost &window, TColor background)
    : window_(window), startBackground_(background) {
    palette_.SetDefaults(background);
}

void ReferenceServices::Reset() {
    palette_.SetDefaults(startBackground_);
    // An empty switch is not the same as false: it makes GetDisplayPolyline follow the window
    // again.
    displayPolyline_.reset();
}

const TPoint *ReferenceServices::GetPoints() const {
    return window_.GetPoints();
}

int32_t ReferenceServices::GetPointCount() const {
    return window_.GetPointCount();
}

bool ReferenceServices::IsDragging() const {
    return window_.IsDragging();
}

int32_t ReferenceServices::GetDraggedIndex() const {
    return window_.GetDraggedIndex();
}

// The radii only shape the window's own points and hit test, which belong to the user's
// module; no service reads them back.
void ReferenceServices::SetPointRadius(int32_t) {}

void ReferenceServices::SetHitRadius(int32_t) {}

int32_t ReferenceServices::GetTCount() const {
    return window_.GetTCount();
}

int32_t ReferenceServices::GetKCount() const {
    return window_.GetKCount();
}

int32_t ReferenceServices::GetDegree() const {
    return window_.GetDegree();
}

int32_t ReferenceServices::GetTShell() const {
    return window_.GetTShell();
}

bool ReferenceServices::GetDisplayShells() const {
    return window_.GetDisplayShells();
}

bool ReferenceServices::GetEPContinuity() const {
    return window_.GetEPContinuity();
}

bool ReferenceServices::GetDisplayPolyline() const {
    // Once set, the own value wins even when it is false: after SetDisplayPolyline(false) this
    // returns false while the window's box is still ticked.
    return displayPolyline_.value_or(window_.GetDisplayPolyline());
}

void ReferenceServices::SetDisplayPolyline(bool state) {
    displayPolyline_ = state;
}

// The range labels the shell slider in the window, which shows the user's module's.
void ReferenceServices::SetShellRange(int32_t, int32_t) {}

const int32_t *ReferenceServices::GetKnots() {
    // The host lengthens its sequence before answering, so this call can lengthen the window's own
    // knots.
    return window_.GetKnots();
}

int32_t ReferenceServices::GetKnotCount() {
    return window_.GetKnotCount();
}

std::vector<int32_t> ReferenceServices::KnotsAsTheyAre() const {
    return window_.KnotsAsTheyAre();
}

void ReferenceServices::DrawPolyline(const TPoint *points, int32_t count, int8_t index) {
    if (record_) {
        // The index becomes a colour here, at the time of the call, so a later SetPaletteColor
        // affects only what is drawn after it.
        record_->AddPolyline(points, count, palette_.GetPaletteEntry(index));
    }
}

void ReferenceServices::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (record_) {
        record_->AddDot(x, y, palette_.GetPaletteEntry(index));
    }
}

QSize ReferenceServices::DrawingArea() const {
    return window_.DrawingArea();
}

void ReferenceServices::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    palette_.SetPaletteColor(red, green, blue, index);
}

void ReferenceServices::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                        int8_t index) const {
    palette_.GetPaletteColor(red, green, blue, index);
}

// The window's caption is the user's module's to set.
void ReferenceServices::SetCaption(const QString &) {}

void ReferenceServices::DebugPrint(const QString &) {}

} // namespace crv415
