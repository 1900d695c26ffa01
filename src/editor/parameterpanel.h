#pragma once

#include <QObject>

#include <cstdint>

namespace crv415 {

struct AlgorithmPanels;
struct FrmCRV415Layout;

// The parameter panels on the left: their sliders and check boxes, the labels
// that show their values, and the displayed-shell range, kept as numbers. Every
// reader reads the control itself at the moment it needs the value. Each
// handler is named after its control and event.
class ParameterPanel : public QObject {
    Q_OBJECT

public:
    ParameterPanel(FrmCRV415Layout &controls, QObject *parent);

    // Shows the panels an algorithm uses, hides the others.
    void ShowPanels(const AlgorithmPanels &row);
    void SetShellRange(int32_t low, int32_t high);
    int32_t ShellLow() const { return shellLow_; }
    int32_t ShellHigh() const { return shellHigh_; }

    int32_t GetTCount() const;
    int32_t GetKCount() const;
    int32_t GetDegree() const;
    int32_t GetTShell() const;
    bool GetDisplayShells() const;
    bool GetEPContinuity() const;
    bool GetDisplayPolyline() const;
    // A change runs the box's own handler, exactly as a click does.
    void SetDisplayPolyline(bool state);

    void sliderTCountChange();
    void sliderTShellChange();
    void sliderKCountChange();
    void sliderDegreeChange();
    void chkDisplayShellsClick();
    void chkEPContinuityClick();
    void chkDisplyPolylineClick();

signals:
    // A value the drawing reads has changed.
    void Changed();

private:
    // The shell value label for the slider's position over the range.
    void ShowShellValue();

    FrmCRV415Layout &controls_;
    int32_t shellLow_ = 0;
    int32_t shellHigh_ = 1;
};

} // namespace crv415
