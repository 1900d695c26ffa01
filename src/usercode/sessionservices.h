#pragma once

#include "core/palette.h"
#include "core/sessionstate.h"
#include "usercode/drawingrecord.h"
#include "usercode/servicehost.h"

#include <functional>

namespace crv415 {

// The services of a session without a window, for the worker of crv415 check: what the
// window's controls hold once the session is opened (the sliders within their ranges, the
// knots as Set Knots keeps them), and what the module changed that the window would keep
// from one repaint to the next (the palette, the radii, the polyline switch). The replies of
// the module's calls are played onto it as the window plays them onto its own services, so
// that the drawing ends in the same record the window draws from.
class SessionServices final : public ServiceHost {
public:
    // background is what palette entry 6 starts as; area is the drawing area's size; each
    // DebugPrint line goes to print.
    SessionServices(TColor background, QSize area, std::function<void(const QString &)> print);

    // The points, parameters and knots of state, as opening it sets the window's controls.
    void Show(const SessionState &state);
    // Where the drawing services draw from now on; null draws nothing, as outside a repaint.
    void RecordInto(DrawingRecord *record) { record_ = record; }

    // Palette entry 6, which the window fills its drawing area with.
    TColor Background() const { return palette_.GetPaletteEntry(Palette::kBackgroundEntry); }
    const Palette &Colours() const { return palette_; }
    const SessionState &State() const { return state_; }
    // The radius of the control points' discs, which the window draws and no comparison counts.
    int32_t PointRadius() const { return pointRadius_; }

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
    SessionState state_;
    std::vector<int32_t> knots_;
    int32_t pointRadius_;
    Palette palette_;
    QSize area_;
    std::function<void(const QString &)> print_;
    DrawingRecord *record_ = nullptr;
};

} // namespace crv415
