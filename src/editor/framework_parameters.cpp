// Algorithm selection, the parameter panels and their handlers.
#include "editor/algorithmpanels.h"
#include "editor/framework.h"
#include "editor/parameterranges.h"
#include "editor/shellvalue.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

void TfrmCRV415::AlgorithmMenuClick(QObject *sender) {
    auto *item = qobject_cast<QAction *>(sender);
    if (!item || !algorithmItems_.contains(item)) {
        return;
    }
    const int index = item->data().toInt();
    const crv415::AlgorithmPanels *row = crv415::PanelsForAlgorithm(index);
    if (!row) {
        return;
    }
    pnlTSlices->setVisible(row->tSlices);
    pnlTShell->setVisible(row->tShell);
    pnlKCount->setVisible(row->kCount);
    pnlBSpline->setVisible(row->bSpline);
    pnlKnots->setVisible(row->knots);
    SetStatusText(0, QString::fromLatin1(row->methodText));
    currentDraw = static_cast<size_t>(index) < userAlgorithms.size()
                      ? userAlgorithms[static_cast<size_t>(index)].routine
                      : nullptr;
    // Choosing again is how the user asks a routine stopped by a fault to run once more.
    suspension_.clear();
    CheckAlgorithmItem(index);
    InvalidateSurface();
    if (row->resetsShellRange) {
        SetShellRange(0, 1);
    }
    SessionChanged();
}

// Radio-style: hidden items lose their mark too.
void TfrmCRV415::CheckAlgorithmItem(int index) {
    for (QAction *item : std::as_const(algorithmItems_)) {
        item->setChecked(false);
    }
    if (index >= 0 && index < algorithmItems_.size()) {
        algorithmItems_[index]->setChecked(true);
    }
}

void TfrmCRV415::SetShellRange(int32_t low, int32_t high) {
    lblDisplayedShells0_->setText(QString::number(low));
    lblDisplayedShells1_->setText(QString::number(high));
    lblDisplayedShellsHalf_->setText(crv415::ShellRangeMidpointText(low, high));
    ShowShellValue(low, high);
}

void TfrmCRV415::ShowShellValue(int32_t low, int32_t high) {
    lblTShellCount->setText(crv415::FormatShellValue(
        crv415::ShellValue(sliderTShell->value(), sliderTShell->maximum(), low, high)));
}

void TfrmCRV415::sliderTCountChange() {
    const int t = sliderTCount->value();
    lblTValueCount->setText(QString::number(t));
    // Lowering the maximum below the position moves the position, which runs
    // the shell slider's own handler as well.
    sliderTShell->setMaximum(crv415::ShellMaximum(t));
    sliderTShellChange();
    InvalidateSurface();
}

// The range lives only in the two end labels, which hold plain integers.
void TfrmCRV415::sliderTShellChange() {
    ShowShellValue(lblDisplayedShells0_->text().toInt(), lblDisplayedShells1_->text().toInt());
    InvalidateSurface();
}

void TfrmCRV415::sliderKCountChange() {
    lblKCount->setText(QString::number(sliderKCount->value()));
    InvalidateSurface();
}

void TfrmCRV415::sliderDegreeChange() {
    lblDegreeCount->setText(QString::number(sliderDegree->value()));
    InvalidateSurface();
}

void TfrmCRV415::chkDisplayShellsClick() {
    InvalidateSurface();
}

// Endpoint continuity locks the knot entry; the knots are still served.
void TfrmCRV415::chkEPContinuityClick() {
    const bool enabled = !chkEPContinuity->isChecked();
    editKnot->setEnabled(enabled);
    btnSetKnots->setEnabled(enabled);
    lblKnot->setEnabled(enabled);
    InvalidateSurface();
}

int32_t TfrmCRV415::GetTCount() const {
    return sliderTCount->value();
}

int32_t TfrmCRV415::GetKCount() const {
    return sliderKCount->value();
}

int32_t TfrmCRV415::GetDegree() const {
    return sliderDegree->value();
}

int32_t TfrmCRV415::GetTShell() const {
    return sliderTShell->value();
}

bool TfrmCRV415::GetDisplayShells() const {
    return chkDisplayShells->isChecked();
}

bool TfrmCRV415::GetEPContinuity() const {
    return chkEPContinuity->isChecked();
}
