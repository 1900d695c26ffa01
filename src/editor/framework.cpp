#include "editor/framework.h"

#include "debugoutput/tfrmdebugmain.h"
#include "editor/colorconversion.h"
#include "editor/drawingsurface.h"
#include "ui/messagebox.h"
#include "ui/shortcutpassthrough.h"
#include "usercode/hostservices.h"
#include "usercode/modulewatcher.h"
#include "usercode/usermodule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <exception>

TfrmCRV415 *frmCRV415 = nullptr;

namespace crv415 {
UserInitRoutine userInit = nullptr;
} // namespace crv415

TfrmCRV415::TfrmCRV415(QWidget *owner, crv415::ModuleLocation location)
    : QMainWindow(owner), moduleLocation_(std::move(location)) {
    frmCRV415 = this;
    surface_ = new crv415::DrawingSurface(this);
    SetupLayout(this, surface_);
    color_ = surface_->palette().color(QPalette::Window);
    startColor_ = color_;
    startCaption_ = windowTitle();
    startShellLow_ = lblDisplayedShells0_->text().toInt();
    startShellHigh_ = lblDisplayedShells1_->text().toInt();
    startDisplayPolyline_ = chkDisplyPolyline->isChecked();
    moduleWatcher_ = new crv415::ModuleWatcher([this] { ReloadUserCode(); }, this);
    ConnectHandlers();

    crv415::StoreHostServices();
    userCodeLoaded = false;
    algorithms.assign(crv415::kBuiltInAlgorithms.begin(), crv415::kBuiltInAlgorithms.end());
    // Entry 6 copies the background, so the layout must exist first.
    palette.SetDefaults(crv415::ToTColor(color_));
}

TfrmCRV415::~TfrmCRV415() {
    if (frmCRV415 == this) {
        frmCRV415 = nullptr;
    }
    // The routines' addresses go with the module.
    crv415::userInit = nullptr;
}

void TfrmCRV415::FormCreate() {
    try {
        // Qt composes every repaint in the window's backing store and shows
        // the finished picture at once, so double buffering is always on.
        pnlTSlices->hide();
        pnlTShell->hide();
        pnlKCount->hide();
        LoadUserCode();
        BuildAlgorithmMenu();
        CallUserInit();
        resize(800, 600);
    } catch (const std::exception &error) {
        crv415::ShowErrorMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        crv415::ShowErrorMessage(QString());
    }
}

void TfrmCRV415::ConnectHandlers() {
    connect(actFileExit, &QAction::triggered, this, [this] { actFileExitExecute(); });
    connect(actFileClear, &QAction::triggered, this, [this] { actFileClearExecute(); });
    connect(actFileReloadModule, &QAction::triggered, this, [this] { ReloadUserCode(); });
    connect(actDebugToggleOutput, &QAction::triggered, this,
            [this] { actDebugToggleOutputExecute(); });

    connect(sliderTCount, &QSlider::valueChanged, this, [this] { sliderTCountChange(); });
    connect(sliderTShell, &QSlider::valueChanged, this, [this] { sliderTShellChange(); });
    connect(sliderKCount, &QSlider::valueChanged, this, [this] { sliderKCountChange(); });
    connect(sliderDegree, &QSlider::valueChanged, this, [this] { sliderDegreeChange(); });
    connect(chkDisplayShells, &QCheckBox::toggled, this, [this] { chkDisplayShellsClick(); });
    connect(chkEPContinuity, &QCheckBox::toggled, this, [this] { chkEPContinuityClick(); });
    connect(chkDisplyPolyline, &QCheckBox::toggled, this, [this] { chkDisplyPolylineClick(); });

    connect(btnSetKnots, &QPushButton::clicked, this, [this] { btnSetKnotsClick(); });
    editKnot->installEventFilter(this);
    ConnectSessionHandlers();

    auto *passThrough = new crv415::ShortcutPassThrough(
        [this] {
            QList<QAction *> actions{actFileClear,        actDebugToggleOutput, actFileExit,
                                     actFileOpen,         actFileSave,          actFileSaveAs,
                                     actFileExportPicture};
            actions += algorithmItems_;
            return actions;
        },
        this);
    qApp->installEventFilter(passThrough);
}

void TfrmCRV415::SetStatusText(int8_t index, const QString &text) {
    if (index >= 0 && index < static_cast<int>(statusPanels.size())) {
        statusPanels[static_cast<size_t>(index)]->setText(text);
    }
}

QString TfrmCRV415::StatusText(int index) const {
    return statusPanels.at(static_cast<size_t>(index))->text();
}

// Qt reads "[*]" in a title as the place of its modified-document mark and
// shows "[*][*]" as "[*]".
void TfrmCRV415::SetCaptionText(const QString &text) {
    setWindowTitle(QString(text).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void TfrmCRV415::actFileExitExecute() {
    close();
}

// The action is checkable: triggering it has already flipped the mark.
void TfrmCRV415::actDebugToggleOutputExecute() {
    if (!frmDebugMain) {
        return;
    }
    if (actDebugToggleOutput->isChecked()) {
        frmDebugMain->show();
        frmDebugMain->raise();
    } else {
        frmDebugMain->hide();
    }
}

void TfrmCRV415::InvalidateSurface() {
    surface_->update();
}

bool TfrmCRV415::event(QEvent *event) {
    // Status tips of menu items would cover the four status panels.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmCRV415::eventFilter(QObject *watched, QEvent *event) {
    if (watched == editKnot && event->type() == QEvent::KeyPress) {
        return editKnotKeyPress(*static_cast<QKeyEvent *>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}
