/*
 * Answers a module's service calls from a snapshot and collects what the module changes or draws
 * as a list of slot numbers with values. Begin loads the snapshot and empties the reply, the
 * services run in between, and Finish hands the reply over. Setters whose value can be read back
 * also update the local copy, so later reads in the same call see the change. Polyline points are
 * gathered in one shared array that the noted calls refer to by offset.
 */
#include "usercode/snapshotservices.h"

#include "core/knotsequence.h"

namespace crv415 {

void SnapshotServices::Begin(ServiceSnapshot snapshot, bool drawing) {
    state_ = std::move(snapshot);
    for (int8_t i = 0; i < Palette::kEntries; ++i) {
        const TColor colour = state_.palette[size_t(i)];
        // The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0x00, green 0x80 and
        // blue 0xFF. This goes to the palette directly, not through the service of the same name,
        // so loading the snapshot notes nothing in the reply.
        palette_.SetPaletteColor(uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), i);
    }
    drawing_ = drawing;
    knotsLengthened_ = false;
    reply_ = {};
}

ModuleReply SnapshotServices::Finish() {
    // Drawing calls that come after this are dropped until a Begin allows drawing again.
    drawing_ = false;
    return std::exchange(reply_, {});
}

void SnapshotServices::Note(uint8_t slot, std::array<qint32, 4> values, const QString &text) {
    // Values the caller leaves out are zero: a radius of 5 arrives as 5, 0, 0, 0.
    reply_.calls.push_back({slot, values, text});
}

const TPoint *SnapshotServices::GetPoints() const {
    return state_.points.empty() ? nullptr : state_.points.data();
}

int32_t SnapshotServices::GetPointCount() const {
    return static_cast<int32_t>(state_.points.size());
}

bool SnapshotServices::IsDragging() const {
    return state_.dragging;
}

int32_t SnapshotServices::GetDraggedIndex() const {
    return state_.draggedIndex;
}

void SnapshotServices::SetPointRadius(int32_t radius) {
    Note(CRV415_SLOT_SET_POINT_RADIUS, {radius});
}

void SnapshotServices::SetHitRadius(int32_t radius) {
    Note(CRV415_SLOT_SET_HIT_RADIUS, {radius});
}

int32_t SnapshotServices::GetTCount() const {
    return state_.tCount;
}

int32_t SnapshotServices::GetKCount() const {
    return state_.kCount;
}

int32_t SnapshotServices::GetDegree() const {
    return state_.degree;
}

int32_t SnapshotServices::GetTShell() const {
    return state_.tShell;
}

bool SnapshotServices::GetDisplayShells() const {
    return state_.displayShells;
}

bool SnapshotServices::GetEPContinuity() const {
    return state_.epContinuity;
}

bool SnapshotServices::GetDisplayPolyline() const {
    return state_.displayPolyline;
}

void SnapshotServices::SetDisplayPolyline(bool state) {
    state_.displayPolyline = state;
    Note(CRV415_SLOT_SET_DISPLAY_POLYLINE, {state ? 1 : 0});
}

void SnapshotServices::SetShellRange(int32_t low, int32_t high) {
    Note(CRV415_SLOT_SET_SHELL_RANGE, {low, high});
}

// The window lengthens its own knots the same way when it applies the reply.
void SnapshotServices::LengthenKnots() {
    // Runs on every request, but the note is made only on the first: points and degree stay fixed
    // between Begin and Finish, so GetKnotCount followed by GetKnots leaves a single entry.
    EnsureKnots(state_.knots, GetPointCount(), state_.degree);
    if (!knotsLengthened_) {
        knotsLengthened_ = true;
        Note(CRV415_SLOT_GET_KNOTS);
    }
}

const int32_t *SnapshotServices::GetKnots() {
    LengthenKnots();
    return state_.knots.data();
}

int32_t SnapshotServices::GetKnotCount() {
    LengthenKnots();
    return static_cast<int32_t>(state_.knots.size());
}

std::vector<int32_t> SnapshotServices::KnotsAsTheyAre() const {
    // Neither lengthens nor notes anything, unlike the two services above.
    return state_.knots;
}

void SnapshotServices::DrawPolyline(const TPoint *points, int32_t count, int8_t index) {
    // Fewer than two points make no line; the test also keeps a negative count away from the
    // pointer arithmetic below.
    if (!drawing_ || !points || count < 2) {
        return;
    }
    // The offset is the array's size before this line's points are added, so the note must come
    // before the insert. A first line of 3 points gets offset 0, a second of 2 points gets offset
    // 3, and the array then holds 5. Copying the points lets the module reuse its own array
    // afterwards.
    Note(CRV415_SLOT_DRAW_POLYLINE, {static_cast<qint32>(reply_.points.size()), count, index});
    reply_.points.insert(reply_.points.end(), points, points + count);
}

void SnapshotServices::DrawDot(int32_t x, int32_t y, int8_t index) {
    if (drawing_) {
        Note(CRV415_SLOT_DRAW_DOT, {x, y, index});
    }
}

QSize SnapshotServices::DrawingArea() const {
    return state_.area;
}

void SnapshotServices::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    // Noted only if the local palette reports success, so a change it turns down does not reach
    // the reply.
    if (palette_.SetPaletteColor(red, green, blue, index)) {
        Note(CRV415_SLOT_SET_PALETTE_COLOR, {red, green, blue, index});
    }
}

void SnapshotServices::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                       int8_t index) const {
    palette_.GetPaletteColor(red, green, blue, index);
}

void SnapshotServices::SetCaption(const QString &text) {
    Note(CRV415_SLOT_SET_CAPTION, {}, text);
}

void SnapshotServices::DebugPrint(const QString &text) {
    // With a print function the line goes out at once and is left out of the reply, so it is not
    // reported twice.
    if (print_) {
        print_(text);
        return;
    }
    Note(CRV415_SLOT_DEBUG_PRINT, {}, text);
}

} // namespace crv415
