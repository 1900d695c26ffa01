// Session files, the exported picture and crash recovery.
#include "editor/drawingsurface.h"
#include "editor/framework.h"
#include "session/picturefile.h"
#include "session/recoverystart.h"
#include "session/recoverystore.h"
#include "session/recoverywriter.h"
#include "session/sessionfile.h"
#include "ui/filedialog.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSlider>

namespace {

const QString kPictureSuffix = QStringLiteral("png");

QString SessionLabel(const QString &path) {
    return QStringLiteral("The session file \"%1\"").arg(QDir::toNativeSeparators(path));
}

} // namespace

// The sliders and check boxes report every change, the program's own included. A mouse
// release, applied knots and a chosen algorithm call SessionChanged from their handlers.
void TfrmCRV415::ConnectSessionHandlers() {
    connect(actFileOpen, &QAction::triggered, this, [this] { actFileOpenExecute(); });
    connect(actFileSave, &QAction::triggered, this, [this] { actFileSaveExecute(); });
    connect(actFileSaveAs, &QAction::triggered, this, [this] { actFileSaveAsExecute(); });
    connect(actFileExportPicture, &QAction::triggered, this,
            [this] { actFileExportPictureExecute(); });

    // actFileClearExecute does not report the change itself, so the menu action does it here;
    // ApplySession, which calls that method directly, reports once the new points are in.
    connect(actFileClear, &QAction::triggered, this, [this] { SessionChanged(); });
    for (QSlider *slider : {sliderTCount, sliderTShell, sliderKCount, sliderDegree}) {
        connect(slider, &QSlider::valueChanged, this, [this] { SessionChanged(); });
    }
    for (QCheckBox *box : {chkDisplayShells, chkEPContinuity, chkDisplyPolyline}) {
        connect(box, &QCheckBox::toggled, this, [this] { SessionChanged(); });
    }
}

void TfrmCRV415::SessionChanged() {
    // There is no writer until StartRecovery has made one, so changes made before that, such as
    // those during window set-up, schedule nothing.
    if (recoveryWriter_) {
        recoveryWriter_->Schedule();
    }
}

crv415::SessionState TfrmCRV415::CaptureSession() const {
    crv415::SessionState state;
    state.points = points;
    // The text as it stands in the edit, which may differ from the knots last applied.
    // ApplySession applies it, so a restored session can have knots that were only typed when it
    // was captured.
    state.knotText = editKnot->text();
    state.tValues = sliderTCount->value();
    state.shell = sliderTShell->value();
    state.levels = sliderKCount->value();
    state.degree = sliderDegree->value();
    state.displayShells = chkDisplayShells->isChecked();
    state.endpointContinuity = chkEPContinuity->isChecked();
    state.displayPolyline = chkDisplyPolyline->isChecked();
    // Kept by name rather than by menu index, so it does not depend on the order of the menu. An
    // empty name makes ApplySession leave the current algorithm alone.
    state.algorithm = CurrentAlgorithmName();
    return state;
}

// In the order a user would go: the algorithm first, as it shows the panels; T values before
// the shell position, whose maximum follows them; the knot text applied with Set Knots; the
// points last, as Clear and one click each would leave them.
bool TfrmCRV415::ApplySession(const crv415::SessionState &state, const QString &source) {
    const bool algorithmFound = state.algorithm.isEmpty() || SelectAlgorithm(state.algorithm);
    if (!algorithmFound) {
        // A missing algorithm does not stop the restore: everything below is still applied, and
        // the caller learns of it from the return value.
        crv415::ShowMessage(
            QStringLiteral("%1 chooses the algorithm %2, which %3 does not "
                           "export; the current algorithm stays.")
                .arg(source, state.algorithm, QStringLiteral(CRV415_MODULE_FILE_NAME)));
    }

    // A slider clamps its position to its current maximum. With an old maximum of 10, a saved
    // shell of 15 set first would become 10, and raising the maximum afterwards would not bring it
    // back.
    sliderTCount->setValue(state.tValues);
    sliderTShell->setValue(state.shell);
    sliderKCount->setValue(state.levels);
    sliderDegree->setValue(state.degree);
    chkDisplayShells->setChecked(state.displayShells);
    chkEPContinuity->setChecked(state.endpointContinuity);
    chkDisplyPolyline->setChecked(state.displayPolyline);
    editKnot->setText(state.knotText);
    // Called directly rather than by clicking the button, because endpoint continuity, restored
    // just above, may have disabled it, and a disabled button ignores clicks.
    btnSetKnotsClick();

    // Clear also ends a drag in progress. Without it draggedIndex would carry over into the new
    // points and could lie beyond their end.
    actFileClearExecute();
    points = state.points;
    SetStatusText(1, QStringLiteral(" Points: %1").arg(points.size()));
    SessionChanged();
    return algorithmFound;
}

TfrmCRV415::OpenResult TfrmCRV415::OpenSessionFile(const QString &path) {
    // The file is read in full before anything changes, so a failed read leaves both the window
    // and the current file name as they were.
    std::variant<crv415::SessionState, QString> read = crv415::ReadSessionFile(path);
    if (const QString *problem = std::get_if<QString>(&read)) {
        crv415::ShowErrorMessage(*problem);
        return OpenResult::Failed;
    }
    // Made absolute so a later Save reaches the same file even if the working directory changes.
    // It is set before the state is applied and stays when the algorithm turns out to be missing.
    sessionFileName_ = QFileInfo(path).absoluteFilePath();
    return ApplySession(std::get<crv415::SessionState>(read), SessionLabel(path))
               ? OpenResult::Opened
               : OpenResult::AlgorithmMissing;
}

bool TfrmCRV415::SaveSessionFile(const QString &path) {
    const QString error = crv415::WriteSessionFile(path, CaptureSession());
    if (!error.isEmpty()) {
        crv415::ShowErrorMessage(error);
        return false;
    }
    // Reached only after a successful write, so a failed Save As leaves the earlier file as the
    // target of the next Save.
    sessionFileName_ = QFileInfo(path).absoluteFilePath();
    return true;
}

bool TfrmCRV415::ExportPicture(const QString &path) {
    // grab has the surface paint itself into a pixmap, so the picture takes its size from the
    // surface and shows what a repaint would, a suspension notice included.
    const QString reason = crv415::WritePicture(path, surface_->grab().toImage());
    if (!reason.isEmpty()) {
        crv415::ShowErrorMessage(QStringLiteral("Cannot export the picture to \"%1\": %2.")
                                     .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    return true;
}

void TfrmCRV415::actFileOpenExecute() {
    const QString path =
        crv415::AskFileName(crv415::FileDialogKind::OpenSession, this, sessionFileName_);
    if (!path.isEmpty()) {
        OpenSessionFile(path);
    }
}

void TfrmCRV415::actFileSaveExecute() {
    // A session without a file name goes through Save As; once that succeeds, later saves write to
    // the chosen file without asking.
    if (sessionFileName_.isEmpty()) {
        actFileSaveAsExecute();
    } else {
        SaveSessionFile(sessionFileName_);
    }
}

void TfrmCRV415::actFileSaveAsExecute() {
    const QString suffix = QLatin1String(crv415::kSessionFileSuffix);
    const QString suggested =
        sessionFileName_.isEmpty() ? QStringLiteral("untitled.") + suffix : sessionFileName_;
    const QString path = crv415::AskFileName(crv415::FileDialogKind::SaveSession, this, suggested);
    if (!path.isEmpty()) {
        SaveSessionFile(crv415::WithSuffix(path, suffix));
    }
}

void TfrmCRV415::actFileExportPictureExecute() {
    // Suggests the session's folder and its name with only the last suffix replaced: a session
    // file curve.v2.abc suggests curve.v2.png beside it. The export leaves sessionFileName_ alone,
    // so Save still writes the session.
    const QString suggested = sessionFileName_.isEmpty()
                                  ? QStringLiteral("picture.") + kPictureSuffix
                                  : QFileInfo(sessionFileName_)
                                        .dir()
                                        .filePath(QFileInfo(sessionFileName_).completeBaseName() +
                                                  QLatin1Char('.') + kPictureSuffix);
    const QString path =
        crv415::AskFileName(crv415::FileDialogKind::ExportPicture, this, suggested);
    if (!path.isEmpty()) {
        ExportPicture(crv415::WithSuffix(path, kPictureSuffix));
    }
}

void TfrmCRV415::StartRecovery(const QString &folder) {
    recoveryStore_ = std::make_unique<crv415::RecoveryStore>(folder);
    const crv415::RecoveryStart start = crv415::OpenRecoveryStore(*recoveryStore_);
    if (!start.notice.isEmpty()) {
        crv415::ShowMessage(start.notice);
    }
    const std::optional<crv415::SessionState> &orphan = start.orphan;
    // Made before the restore below, so the changes ApplySession reports already reach a writer.
    // The callback captures the session when the writer calls it, not now.
    recoveryWriter_ = std::make_unique<crv415::RecoveryWriter>(*recoveryStore_,
                                                               [this] { return CaptureSession(); });
    if (!orphan) {
        return;
    }
    // A session that ended as it began leaves nothing worth asking about.
    if (*orphan == CaptureSession() ||
        !crv415::AskYesNo(QStringLiteral("The last session ended unexpectedly. Restore its %1 "
                                         "control points and settings?")
                              .arg(orphan->points.size()))) {
        // Reached both when the leftover session equals the present one, where no question is
        // asked, and when the user declines. Either way it is not offered again.
        recoveryStore_->Remove();
        return;
    }
    // The result can be ignored, as ApplySession has already told the user about a missing
    // algorithm. No file name is set here, so unless a session file is already open, the first
    // Save asks for one.
    ApplySession(*orphan, QStringLiteral("The recovered session"));
}
