/*
 * Declares the object that answers a module's requests on behalf of the main window, holding
 * references to the window's parts and no state of its own. Forward declarations are enough here
 * because the parts are only referred to, so the header does not pull in their definitions.
 */
#pragma once

#include "usercode/servicehost.h"

class QWidget;

namespace crv415 {

class EditHistory;
class KnotBar;
class ModuleCanvas;
class ParameterPanel;
class PointEditor;

// The main window's side of the host services: each service reaches the part of
// the window that owns what it reads or changes. surface is the drawing area, window the
// widget whose caption the module sets.
class WindowServices final : public ServiceHost {
public:
    // Only binds the references and calls nothing on the parts. Each of them must outlive this
    // object.
    WindowServices(PointEditor &points, ParameterPanel &parameters, KnotBar &knots,
                   ModuleCanvas &canvas, EditHistory &history, QWidget &surface, QWidget &window)
        : points_(points), parameters_(parameters), knots_(knots), canvas_(canvas),
          history_(history), surface_(surface), window_(window) {}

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
    // Not const, unlike the other getters, because reading the knots may first change them; the
    // same holds for GetKnotCount.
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
    // Brings the knot bar in line with the current points and degree; called before knots or their
    // count are handed out.
    void EnsureKnots();

    // Borrowed, not owned. Being references, they cannot be null or be pointed at another part
    // later.
    PointEditor &points_;
    ParameterPanel &parameters_;
    KnotBar &knots_;
    ModuleCanvas &canvas_;
    EditHistory &history_;
    QWidget &surface_;
    QWidget &window_;
};

} // namespace crv415
