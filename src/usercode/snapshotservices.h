#pragma once

#include "core/palette.h"
#include "usercode/modulewire.h"
#include "usercode/servicehost.h"

#include <functional>

namespace crv415 {

// The services in the module's process: they answer from the snapshot the window handed
// over with the call, and note every change and drawing call in the reply, in the order the
// module made them, for the window to apply. A change shows in what the module reads back
// in the same call (EnsureKnots then GetKnots, SetPaletteColor then GetPaletteColor), as it
// would in the window.
class SnapshotServices final : public ServiceHost {
public:
    // DebugPrint lines are noted in the reply too, unless print is given: then each goes there
    // as the module prints it, where the module runs in the program's own process (the worker
    // of crv415 check), so that it keeps its place among what the module writes itself and
    // outlives a crash of that process.
    explicit SnapshotServices(std::function<void(const QString &)> print = {})
        : print_(std::move(print)) {}

    // Starts a call with snapshot; drawing services draw only when drawing is set, as in the
    // window outside a repaint. The reply collects the call's changes until Finish.
    void Begin(ServiceSnapshot snapshot, bool drawing);
    // The changes and drawing calls since Begin.
    ModuleReply Finish();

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
    void Note(uint8_t slot, std::array<qint32, 4> values = {}, const QString &text = {});
    void LengthenKnots();

    ServiceSnapshot state_;
    Palette palette_;
    bool drawing_ = false;
    bool knotsLengthened_ = false;
    ModuleReply reply_;
    std::function<void(const QString &)> print_;
};

} // namespace crv415
