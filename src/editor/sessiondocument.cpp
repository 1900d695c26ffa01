/*
 * Moves a session between the window and its files through the functions given to the constructor:
 * capture_ supplies the state to write, and apply_ takes in one that was read. The menu commands
 * ask for a path and then go through Open, Save or ExportPicture, which report their own errors.
 * fileName_ changes only once a read or a write has succeeded, so it names a file that held the
 * session at that moment. Recovery runs beside this and starts with StartRecovery; until then
 * Changed does nothing.
 */
#include "editor/sessiondocument.h"

#include "core/prompts.h"
#include "session/picturefile.h"
#include "session/recoverystart.h"
#include "session/recoverystore.h"
#include "session/recoverywriter.h"
#include "session/sessionfile.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace crv415 {

namespace {

const QString kPictureSuffix = QStringLiteral("png");

QString SessionLabel(const QString &path) {
    return QStringLiteral("The session file \"%1\"").arg(QDir::toNativeSeparators(path));
}

} // namespace

SessionDocument::SessionDocument(QWidget *dialogs, Capture capture, Apply apply, Picture picture,
                                 std::function<bool()> modified)
    : QObject(dialogs), dialogs_(dialogs), capture_(std::move(capture)), apply_(std::move(apply)),
      picture_(std::move(picture)), modified_(std::move(modified)) {}

SessionDocument::~SessionDocument() = default;

void SessionDocument::Changed(Change change) {
    if (!recoveryWriter_) {
        return;
    }
    if (change == Change::Complete) {
        recoveryWriter_->Write();
    } else {
        recoveryWriter_->Schedule();
    }
}

// The whole file is read before anything is touched, so a bad file leaves the window and fileName_
// as they were. A missing algorithm still counts as opened: the name is taken and Opened is
// emitted.
SessionDocument::OpenResult SessionDocument::Open(const QString &path) {
    std::variant<SessionState, QString> read = ReadSessionFile(path);
    if (const QString *problem = std::get_if<QString>(&read)) {
        ShowErrorMessage(*problem);
        return OpenResult::Failed;
    }
    // Made absolute so that a later change of the working directory does not send Save elsewhere.
    fileName_ = QFileInfo(path).absoluteFilePath();
    const bool algorithmFound = apply_(std::get<SessionState>(read), SessionLabel(path));
    emit Opened(fileName_);
    return algorithmFound ? OpenResult::Opened : OpenResult::AlgorithmMissing;
}

SessionDocument::OpenResult SessionDocument::OpenAfterQuestion(const QString &path) {
    return ConfirmClose() ? Open(path) : OpenResult::Failed;
}

bool SessionDocument::ConfirmClose() {
    if (!modified_()) {
        return true;
    }
    const QString name =
        fileName_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(fileName_).fileName();
    switch (AskSaveChanges(QStringLiteral("Save changes to %1 before closing?").arg(name))) {
    case SaveChoice::Save:
        // A session without a file goes on to the Save As dialog from here, and cancelling that
        // also keeps the session open.
        return actFileSaveExecute();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool SessionDocument::Save(const QString &path) {
    const QString error = WriteSessionFile(path, capture_());
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return false;
    }
    // Reached only after a successful write, so a failed Save As leaves the document with its
    // earlier file.
    fileName_ = QFileInfo(path).absoluteFilePath();
    emit Saved(fileName_);
    return true;
}

bool SessionDocument::ExportPicture(const QString &path) {
    const QString reason = WritePicture(path, picture_());
    if (!reason.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Cannot export the picture to \"%1\": %2.")
                             .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    return true;
}

// The question comes before the dialog, so that the choice of file is the last step.
void SessionDocument::actFileOpenExecute() {
    if (!ConfirmClose()) {
        return;
    }
    const QString path = AskFileName(FileDialogKind::OpenSession, dialogs_, fileName_);
    if (!path.isEmpty()) {
        // Open rather than OpenAfterQuestion, since the question has been answered above.
        Open(path);
    }
}

void SessionDocument::OpenRecent(const QString &path) {
    // Checked before the question about unsaved changes, so nobody is asked to save for a file
    // that cannot be opened. The list itself is kept elsewhere and follows RecentGone.
    if (!QFileInfo::exists(path)) {
        ShowMessage(QStringLiteral("%1 no longer exists; it has been removed from Open Recent.")
                        .arg(SessionLabel(path)));
        emit RecentGone(path);
        return;
    }
    OpenAfterQuestion(path);
}

bool SessionDocument::actFileSaveExecute() {
    return fileName_.isEmpty() ? actFileSaveAsExecute() : Save(fileName_);
}

bool SessionDocument::actFileSaveAsExecute() {
    const QString suffix = QLatin1String(kSessionFileSuffix);
    const QString suggested =
        fileName_.isEmpty() ? QStringLiteral("untitled.") + suffix : fileName_;
    const QString path = AskFileName(FileDialogKind::SaveSession, dialogs_, suggested);
    // The suffix is settled before Save, so fileName_ holds the name really written.
    return !path.isEmpty() && Save(WithSuffix(path, suffix));
}

void SessionDocument::actFileExportPictureExecute() {
    const QFileInfo session(fileName_);
    // Suggests a picture beside the session file. completeBaseName drops only the last suffix, so
    // a session named curve.v2.x gives curve.v2.png.
    const QString suggested = fileName_.isEmpty()
                                  ? QStringLiteral("picture.") + kPictureSuffix
                                  : session.dir().filePath(session.completeBaseName() +
                                                           QLatin1Char('.') + kPictureSuffix);
    const QString path = AskFileName(FileDialogKind::ExportPicture, dialogs_, suggested);
    if (!path.isEmpty()) {
        ExportPicture(WithSuffix(path, kPictureSuffix));
    }
}

// The order matters: the orphan is read into start before the writer claims the store, and the
// signals are connected before Claim so that none raised there is lost.
bool SessionDocument::StartRecovery(const QString &folder) {
    recoveryStore_ = std::make_unique<RecoveryStore>(folder);
    const RecoveryStart start = OpenRecoveryStore(*recoveryStore_);
    if (!start.notice.isEmpty()) {
        ShowMessage(start.notice);
    }
    const std::optional<SessionState> &orphan = start.orphan;
    recoveryWriter_ = std::make_unique<RecoveryWriter>(*recoveryStore_, capture_);
    connect(recoveryWriter_.get(), &RecoveryWriter::Failed, this, &SessionDocument::RecoveryFailed);
    connect(recoveryWriter_.get(), &RecoveryWriter::Resumed, this,
            &SessionDocument::RecoveryResumed);
    recoveryWriter_->Claim();
    if (!orphan) {
        return false;
    }
    // A session that ended as it began leaves nothing worth asking about.
    if (*orphan == capture_() ||
        !AskYesNo(QStringLiteral("The last session ended unexpectedly. Restore its %1 control "
                                 "points and settings?")
                      .arg(orphan->points.size()))) {
        // Reached when the orphan equals the present session, which skips the question, and when
        // the user declines.
        recoveryStore_->Remove();
        return false;
    }
    // fileName_ stays as it is and Opened is not emitted, so with no file opened before, Save asks
    // for a name. The result is not used: a session whose algorithm is missing still counts as
    // restored.
    apply_(*orphan, QStringLiteral("The recovered session"));
    return true;
}

} // namespace crv415
