/*
 * Ties the sliders and check boxes to their labels and to the panel's signals. A control's change
 * runs its own handler, which refreshes the label and sends Changed, and then Edited follows. The
 * values stay in the controls; only the shell range is kept here, because the shell label is
 * worked out from it and the slider's position. Capture and Apply carry the values to and from a
 * SessionState, and Apply goes through the same handlers as a user's change.
 */
#include "editor/parameterpanel.h"

#include "core/algorithmpanels.h"
#include "core/parameterranges.h"
#include "core/sessionstate.h"
#include "core/shellvalue.h"
#include "ui/frmcrv415layout.h"
#include "ui/slideraccessible.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace crv415 {

ParameterPanel::ParameterPanel(const ParameterControls &controls, QObject *parent)
    : QObject(parent), controls_(controls) {
    connect(controls_.sliderTCount, &QSlider::valueChanged, this,
            &ParameterPanel::sliderTCountChange);
    connect(controls_.sliderTShell, &QSlider::valueChanged, this,
            &ParameterPanel::sliderTShellChange);
    connect(controls_.sliderKCount, &QSlider::valueChanged, this,
            &ParameterPanel::sliderKCountChange);
    connect(controls_.sliderDegree, &QSlider::valueChanged, this,
            &ParameterPanel::sliderDegreeChange);
    connect(controls_.chkDisplayShells, &QCheckBox::toggled, this,
            &ParameterPanel::chkDisplayShellsClick);
    connect(controls_.chkEPContinuity, &QCheckBox::toggled, this,
            &ParameterPanel::chkEPContinuityClick);
    connect(controls_.chkDisplyPolyline, &QCheckBox::toggled, this,
            &ParameterPanel::chkDisplyPolylineClick);
    // Connected after the handlers above: Qt runs slots in the order of their connection, so for a
    // given change of a control Changed goes out before Edited.
    for (QSlider *slider : Sliders()) {
        connect(slider, &QSlider::valueChanged, this, &ParameterPanel::Edited);
        // During a drag, Edited is sent while SliderDown() is true. The release sends it once more
        // with the slider already up, so a listener that waits for the end of a drag gets its
        // call.
        connect(slider, &QSlider::sliderReleased, this, &ParameterPanel::Edited);
    }
    for (QCheckBox *box :
         {controls_.chkDisplayShells, controls_.chkEPContinuity, controls_.chkDisplyPolyline}) {
        connect(box, &QCheckBox::toggled, this, &ParameterPanel::Edited);
    }
    // Handed over as a function that reads the members when called, so it gives the range of the
    // latest SetShellRange.
    SetShownRange(controls_.sliderTShell,
                  [this] { return std::pair<double, double>(shellLow_, shellHigh_); });
}

std::array<QSlider *, 4> ParameterPanel::Sliders() const {
    return {controls_.sliderTCount, controls_.sliderTShell, controls_.sliderKCount,
            controls_.sliderDegree};
}

void ParameterPanel::HideAlgorithmPanels() {
    controls_.pnlTSlices->hide();
    controls_.pnlTShell->hide();
    controls_.pnlKCount->hide();
}

// The shell goes in as the slider's position, not as the value its label shows, so Apply can set
// it straight back. The shell range is not captured.
void ParameterPanel::Capture(SessionState &state) const {
    state.tValues = controls_.sliderTCount->value();
    state.shell = controls_.sliderTShell->value();
    state.levels = controls_.sliderKCount->value();
    state.degree = controls_.sliderDegree->value();
    state.displayShells = controls_.chkDisplayShells->isChecked();
    state.endpointContinuity = controls_.chkEPContinuity->isChecked();
    state.displayPolyline = controls_.chkDisplyPolyline->isChecked();
}

void ParameterPanel::Apply(const SessionState &state, const SessionState *from) {
    // Compares the two states, not the control: where from and state agree, the control is left
    // alone even if it now stands elsewhere. With no from, every control is set.
    const auto differs = [&state, from](auto member) {
        return !from || from->*member != state.*member;
    };
    // The order matters: setValue limits a position to the slider's current maximum, so a shell
    // position set before the T count could be cut to the old maximum.
    const std::pair<QSlider *, int32_t SessionState::*> sliders[] = {
        {controls_.sliderTCount, &SessionState::tValues},
        {controls_.sliderTShell, &SessionState::shell},
        {controls_.sliderKCount, &SessionState::levels},
        {controls_.sliderDegree, &SessionState::degree},
    };
    for (const auto &[slider, member] : sliders) {
        if (differs(member)) {
            // Setting a value the slider already has emits nothing, so no handler runs for it.
            slider->setValue(state.*member);
        }
    }
    const std::pair<QCheckBox *, bool SessionState::*> boxes[] = {
        {controls_.chkDisplayShells, &SessionState::displayShells},
        {controls_.chkEPContinuity, &SessionState::endpointContinuity},
        {controls_.chkDisplyPolyline, &SessionState::displayPolyline},
    };
    for (const auto &[box, member] : boxes) {
        if (differs(member)) {
            box->setChecked(state.*member);
        }
    }
}

bool ParameterPanel::SliderDown() const {
    const std::array<QSlider *, 4> sliders = Sliders();
    return std::any_of(sliders.begin(), sliders.end(),
                       [](const QSlider *slider) { return slider->isSliderDown(); });
}

void ParameterPanel::ShowPanels(const AlgorithmPanels &row) {
    controls_.pnlTSlices->setVisible(row.tSlices);
    controls_.pnlTShell->setVisible(row.tShell);
    controls_.pnlKCount->setVisible(row.kCount);
    controls_.pnlBSpline->setVisible(row.bSpline);
}

// Sends neither Changed nor Edited: the slider keeps its position and only the labels are
// rewritten. The members are set first because ShowShellValue reads them.
void ParameterPanel::SetShellRange(int32_t low, int32_t high) {
    shellLow_ = low;
    shellHigh_ = high;
    controls_.lblDisplayedShells0_->setText(QString::number(low));
    controls_.lblDisplayedShells1_->setText(QString::number(high));
    controls_.lblDisplayedShellsHalf_->setText(ShellRangeMidpointText(low, high));
    ShowShellValue();
}

void ParameterPanel::ShowShellValue() {
    const QSlider *slider = controls_.sliderTShell;
    controls_.lblTShellCount->setText(
        FormatShellValue(ShellValue(slider->value(), slider->maximum(), shellLow_, shellHigh_)));
}

void ParameterPanel::sliderTCountChange() {
    const int t = controls_.sliderTCount->value();
    controls_.lblTValueCount->setText(QString::number(t));
    // Lowering the maximum below the position moves the position, which runs the
    // shell slider's own handler as well.
    controls_.sliderTShell->setMaximum(ShellMaximum(t));
    // Needed even when the position stayed, since the label also depends on the maximum. One T
    // change therefore sends Changed twice, or three times when the new maximum moved the shell
    // position.
    sliderTShellChange();
    emit Changed();
}

void ParameterPanel::sliderTShellChange() {
    ShowShellValue();
    emit Changed();
}

void ParameterPanel::sliderKCountChange() {
    controls_.lblKCount->setText(QString::number(controls_.sliderKCount->value()));
    emit Changed();
}

void ParameterPanel::sliderDegreeChange() {
    controls_.lblDegreeCount->setText(QString::number(controls_.sliderDegree->value()));
    emit Changed();
}

void ParameterPanel::chkDisplayShellsClick() {
    emit Changed();
}

void ParameterPanel::chkEPContinuityClick() {
    // Sent before Changed, so directly connected listeners have dealt with the switch by the time
    // others react to the new value.
    emit EndpointContinuityToggled(controls_.chkEPContinuity->isChecked());
    emit Changed();
}

void ParameterPanel::chkDisplyPolylineClick() {
    emit Changed();
}

int32_t ParameterPanel::GetTCount() const {
    return controls_.sliderTCount->value();
}

int32_t ParameterPanel::GetKCount() const {
    return controls_.sliderKCount->value();
}

int32_t ParameterPanel::GetDegree() const {
    return controls_.sliderDegree->value();
}

// The raw slider position, from which ShowShellValue derives the value shown over the shell range.
int32_t ParameterPanel::GetTShell() const {
    return controls_.sliderTShell->value();
}

bool ParameterPanel::GetDisplayShells() const {
    return controls_.chkDisplayShells->isChecked();
}

bool ParameterPanel::GetEPContinuity() const {
    return controls_.chkEPContinuity->isChecked();
}

bool ParameterPanel::GetDisplayPolyline() const {
    return controls_.chkDisplyPolyline->isChecked();
}

// Setting the state the box already has emits no toggled, so neither Changed nor Edited follows.
void ParameterPanel::SetDisplayPolyline(bool state) {
    controls_.chkDisplyPolyline->setChecked(state);
}

} // namespace crv415
