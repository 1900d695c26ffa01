#pragma once

#include "core/palette.h"
#include "usercode/drawingrecord.h"
#include "usercode/servicehost.h"

#include <optional>

namespace crv415 {

// The services a second module runs with, the reference the window compares the user's
// module with: it reads the window's points, parameters and knots through the window's own
// services, and keeps everything it may change to itself (palette, radii, shell range,
// polyline switch, caption), so that nothing it sets reaches the user or what the user's
// module reads back. What it draws goes into the record it is given for a repaint, and its
// DebugPrint lines are left out: the reference is known to be right, and its lines would only
// crowd the learner's own.
class ReferenceServices final : public ServiceHost {
public:
    // window is the host the user's module runs with; background is the window's, which
    // palette entry 6 starts as.
    ReferenceServices(ServiceHost &window, TColor background);

    // Where the drawing services draw from now on; null draws nothing, as outside a repaint.
    void RecordInto(DrawingRecord *record) { record_ = record; }
    // Back to the state the reference started with, for a new copy of it.
    void Reset();

    // The reference's own background, palette entry 6.
    TColor Background() const { return palette_.GetPaletteEntry(Palette::kBackgroundEntry); }

    const TPoint *GetPoints() const override;
    int32_t GetPointCount() const override;
    bool IsDragging() const override;
    int32_t GetDraggedIndex() const override;
    void SetPointRadius(int32_t radius) override;
    void SetHitRadius(int32_t radius) override;
    int32_t GetTCount() const override;
    int32_t GetKCount() const override;
    int32_t GetDegree() const override;
    int32_t GetTShell() const override;
    bool GetDisplayShells() const override;
    bool GetEPContinuity() const override;
    // The window's box until the reference sets its own.
    bool GetDisplayPolyline() const override;
    void SetDisplayPolyline(bool state) override;
    void SetShellRange(int32_t low, int32_t high) override;
    const int32_t *GetKnots() override;
    int32_t GetKnotCount() override;
    std::vector<int32_t> KnotsAsTheyAre() const override;
    void DrawPolyline(const TPoint *points, int32_t count, int8_t index) override;
    void DrawDot(int32_t x, int32_t y, int8_t index) override;
    QSize DrawingArea() const override;
    void SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) override;
    void GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue, int8_t index) const override;
    void SetCaption(const QString &text) override;
    void DebugPrint(const QString &text) override;

private:
    ServiceHost &window_;
    TColor startBackground_;
    Palette palette_;
    std::optional<bool> displayPolyline_;
    DrawingRecord *record_ = nullptr;
};

} // namespace crv415
