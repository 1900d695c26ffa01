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

SessionDocument::SessionDocument(QWidget *dialogs, Capture capture, Apply apply, Picture picture)
    : QObject(dialogs), dialogs_(dialogs), capture_(std::move(capture)), apply_(std::move(apply)),
      picture_(std::move(picture)) {}

SessionDocument::~SessionDocument() = default;

void SessionDocument::Changed() {
    if (recoveryWriter_) {
        recoveryWriter_->Schedule();
    }
}

void SessionDocument::ViewChanged() {
    if (recoveryWriter_) {
        recoveryWriter_->Schedule();
    }
}

SessionDocument::OpenResult SessionDocument::Open(const QString &path) {
    std::variant<SessionState, QString> read = ReadSessionFile(path);
    if (const QString *problem = std::get_if<QString>(&read)) {
        ShowErrorMessage(*problem);
        return OpenResult::Failed;
    }
    fileName_ = QFileInfo(path).absoluteFilePath();
    return apply_(std::get<SessionState>(read), SessionLabel(path)) ? OpenResult::Opened
                                                                    : OpenResult::AlgorithmMissing;
}

bool SessionDocument::Save(const QString &path) {
    const QString error = WriteSessionFile(path, capture_());
    if (!error.isEmpty()) {
        ShowErrorMessage(error);
        return false;
    }
    fileName_ = QFileInfo(path).absoluteFilePath();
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

void SessionDocument::actFileOpenExecute() {
    const QString path = AskFileName(FileDialogKind::OpenSession, dialogs_, fileName_);
    if (!path.isEmpty()) {
        Open(path);
    }
}

void SessionDocument::actFileSaveExecute() {
    if (fileName_.isEmpty()) {
        actFileSaveAsExecute();
    } else {
        Save(fileName_);
    }
}

void SessionDocument::actFileSaveAsExecute() {
    const QString suffix = QLatin1String(kSessionFileSuffix);
    const QString suggested =
        fileName_.isEmpty() ? QStringLiteral("untitled.") + suffix : fileName_;
    const QString path = AskFileName(FileDialogKind::SaveSession, dialogs_, suggested);
    if (!path.isEmpty()) {
        Save(WithSuffix(path, suffix));
    }
}

void SessionDocument::actFileExportPictureExecute() {
    const QFileInfo session(fileName_);
    const QString suggested = fileName_.isEmpty()
                                  ? QStringLiteral("picture.") + kPictureSuffix
                                  : session.dir().filePath(session.completeBaseName() +
                                                           QLatin1Char('.') + kPictureSuffix);
    const QString path = AskFileName(FileDialogKind::ExportPicture, dialogs_, suggested);
    if (!path.isEmpty()) {
        ExportPicture(WithSuffix(path, kPictureSuffix));
    }
}

void SessionDocument::StartRecovery(const QString &folder) {
    recoveryStore_ = std::make_unique<RecoveryStore>(folder);
    const RecoveryStart start = OpenRecoveryStore(*recoveryStore_);
    if (!start.notice.isEmpty()) {
        ShowMessage(start.notice);
    }
    const std::optional<SessionState> &orphan = start.orphan;
    recoveryWriter_ = std::make_unique<RecoveryWriter>(*recoveryStore_, capture_);
    if (!orphan) {
        return;
    }
    // A session that ended as it began leaves nothing worth asking about.
    if (*orphan == capture_() ||
        !AskYesNo(QStringLiteral("The last session ended unexpectedly. Restore its %1 control "
                                 "points and settings?")
                      .arg(orphan->points.size()))) {
        recoveryStore_->Remove();
        return;
    }
    apply_(*orphan, QStringLiteral("The recovered session"));
}

} // namespace crv415
