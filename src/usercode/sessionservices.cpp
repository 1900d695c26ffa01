/*
 * Holds a session's state in memory and answers the services from it. Show takes over a state,
 * brings its parameters into range and builds the knots from its text; the getters then read the
 * result. The palette and point radius are not part of that state, so they survive a later Show,
 * while the polyline switch is replaced by it. Drawing goes to the record set with RecordInto,
 * coloured from the palette at the time of the call.
 */
#include "usercode/sessionservices.h"

#include "core/knotsequence.h"
#include "core/parameterranges.h"
#include "core/pointeditor.h"

#include <algorithm>

namespace crv415 {

// print must hold a callable, since DebugPrint calls it without a check.
SessionServices::SessionServices(TColor background, QSize area,
                                 std::function<void(const QString &)> print)
    : pointRadius_(PointEditor::kDefaultRadius), area_(area), print_(std::move(print)) {
    palette_.SetDefaults(background);
    // Puts the default state through the same clamping and knot building, so the getters have
    // consistent values before the first real Show. The argument is state_ itself, which works
    // because each field is clamped from its own value.
    Show(state_);
}

void SessionServices::Show(const SessionState &state) {
    const auto within = [](int32_t value, SliderRange range) {
        return std::clamp(value, range.minimum, range.maximum);
    };
    state_ = state;
    state_.tValues = within(state.tValues, kTValuesRange);
    state_.levels = within(state.levels, kLevelsRange);
    state_.degree = within(state.degree, kDegreeRange);
    // The shell's upper limit depends on the number of t values, so it is taken from the already
    // clamped state_.tValues, not from the incoming one; this line has to stay after that clamp.
    state_.shell = std::clamp(state.shell, 0, ShellMaximum(state_.tValues));
    // The knot edit holds single-byte text.
    const QByteArray text = state.knotText.toLatin1();
    knots_ =
        ApplyKnotText(std::string_view(text.constData(), static_cast<size_t>(text.size()))).knots;
}

const TPoint *SessionServices::GetPoints() const {
    return state_.points.empty() ? nullptr : state_.points.data();
}

int32_t SessionServices::GetPointCount() const {
    return static_cast<int32_t>(state_.points.size());
}

bool SessionServices::IsDragging() const {
    // No dragging happens here, so this is constantly false and the dragged index constantly -1.
    return false;
}

int32_t SessionServices::GetDraggedIndex() const {
    return -1;
}

void SessionServices::SetPointRadius(int32_t radius) {
    pointRadius_ = radius;
}

// Nothing is clicked without a window.
void SessionServices::SetHitRadius(int32_t) {}

int32_t SessionServices::GetTCount() const {
    return state_.tValues;
}

int32_t SessionServices::GetKCount() const {
    return state_.levels;
}

int32_t SessionServices::GetDegree() const {
    return state_.degree;
}

int32_t SessionServices::GetTShell() const {
    return state_.shell;
}

bool SessionServices::GetDisplayShells() const {
    return state_.displayShells;
}

bool SessionServices::GetEPContinuity() const {
    return state_.endpointContinuity;
}

bool SessionServices::GetDisplayPolyline() const {
    return state_.displayPolyline;
}

void SessionServices::SetDisplayPolyline(bool state) {
    // Written into the state, so GetDisplayPolyline returns it in later calls too, until the next
    // Show.
    state_.displayPolyline = state;
}

// The range only labels the shell slider.
void SessionServices::SetShellRange(int32_t, int32_t) {}

const int32_t *SessionServices::GetKnots() {
    // The lengthened sequence stays in knots_ until the next Show. The returned pointer leads into
    // that vector, so it is good only until the vector changes.
    EnsureKnots(knots_, GetPointCount(), state_.degree);
    return knots_.data();
}

int32_t SessionServices::GetKnotCount() {
    // Fits the knots just as GetKnots does, so the count matches the array whichever of the two is
    // asked first.
    EnsureKnots(knots_, GetPointCount(), state_.degree);
    return static_cast<int32_t>(knots_.size());
}

std::vector<int32_t> SessionServices::KnotsAsTheyAre() const {
    return knots_;
}

void SessionServices::DrawPolyline(const TPoint *points, int32_t count, int8_t index) {
    if (record_) {
        record_->AddPolyline(points, count, palette_.GetPaletteEntry(index));
    }
}

void SessionServices::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (record_) {
        record_->AddDot(x, y, palette_.GetPaletteEntry(index));
    }
}

QSize SessionServices::DrawingArea() const {
    return area_;
}

void SessionServices::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    palette_.SetPaletteColor(red, green, blue, index);
}

void SessionServices::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                      int8_t index) const {
    palette_.GetPaletteColor(red, green, blue, index);
}

// There is no caption to show it in.
void SessionServices::SetCaption(const QString &) {}

void SessionServices::DebugPrint(const QString &text) {
    print_(text);
}

} // namespace crv415
