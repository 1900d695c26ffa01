#pragma once

#include <QObject>

#include <array>
#include <cstdint>

class QSlider;

namespace crv415 {

struct AlgorithmPanels;
struct ParameterControls;
struct SessionState;

// The parameter panels on the left: their sliders and check boxes, the labels
// that show their values, and the displayed-shell range, kept as numbers. Every
// reader reads the control itself at the moment it needs the value. Each
// handler is named after its control and event.
class ParameterPanel : public QObject {
    Q_OBJECT

public:
    ParameterPanel(const ParameterControls &controls, QObject *parent);

    // Until an algorithm is chosen, only the panels every algorithm shares show.
    void HideAlgorithmPanels();
    // Shows the panels an algorithm uses, hides the others; the knot bar is not one of them.
    void ShowPanels(const AlgorithmPanels &row);
    // The values of the sliders and check boxes, into state.
    void Capture(SessionState &state) const;
    // Sets the sliders and check boxes to state's values, each as a user would, and each only
    // where it differs from from, when given: the T values before the shell position, whose
    // maximum follows them.
    void Apply(const SessionState &state, const SessionState *from);
    // A slider is being dragged: its change is complete at the release.
    bool SliderDown() const;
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
    // A value changed (by the user, a session or the module), or a slider was let go: a change
    // of the session. Sent after Changed.
    void Edited();
    // Endpoint continuity was turned on or off: with it on, the knots cannot be typed.
    void EndpointContinuityToggled(bool on);

private:
    std::array<QSlider *, 4> Sliders() const;
    // The shell value label for the slider's position over the range.
    void ShowShellValue();

    const ParameterControls &controls_;
    int32_t shellLow_ = 0;
    int32_t shellHigh_ = 1;
};

} // namespace crv415
