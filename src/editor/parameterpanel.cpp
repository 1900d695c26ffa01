#include "editor/parameterpanel.h"

#include "core/algorithmpanels.h"
#include "core/parameterranges.h"
#include "core/shellvalue.h"
#include "ui/frmcrv415layout.h"
#include "ui/slideraccessible.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace crv415 {

ParameterPanel::ParameterPanel(FrmCRV415Layout &controls, QObject *parent)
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
    SetShownRange(controls_.sliderTShell,
                  [this] { return std::pair<double, double>(shellLow_, shellHigh_); });
}

void ParameterPanel::ShowPanels(const AlgorithmPanels &row) {
    controls_.pnlTSlices->setVisible(row.tSlices);
    controls_.pnlTShell->setVisible(row.tShell);
    controls_.pnlKCount->setVisible(row.kCount);
    controls_.pnlBSpline->setVisible(row.bSpline);
    controls_.pnlKnots->setVisible(row.knots);
}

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

// Endpoint continuity locks the knot entry; the knots are still served.
void ParameterPanel::chkEPContinuityClick() {
    const bool enabled = !controls_.chkEPContinuity->isChecked();
    controls_.editKnot->setEnabled(enabled);
    controls_.btnSetKnots->setEnabled(enabled);
    controls_.lblKnot->setEnabled(enabled);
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

void ParameterPanel::SetDisplayPolyline(bool state) {
    controls_.chkDisplyPolyline->setChecked(state);
}

} // namespace crv415
