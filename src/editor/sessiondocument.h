#pragma once

#include "core/sessionstate.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace crv415 {

class RecoveryStore;
class RecoveryWriter;

// The session as a document: the file it was last opened from or saved to, the
// commands Open, Save, Save As and Export Picture, and the recovery file kept
// while the program runs. What a session holds is captured from the window and
// applied to it through the functions it is given, so this class knows no
// control.
class SessionDocument : public QObject {
    Q_OBJECT

public:
    enum class OpenResult {
        Opened,
        // Opened, but the module does not export the session's algorithm: that was
        // reported and the current algorithm kept.
        AlgorithmMissing,
        // Nothing changed: the file's problem was reported.
        Failed,
    };
    using Capture = std::function<SessionState()>;
    // Applies a state; source names it in messages. False when the algorithm was
    // missing.
    using Apply = std::function<bool(const SessionState &state, const QString &source)>;
    using Picture = std::function<QImage()>;

    // dialogs is the parent of the file dialogs; modified tells whether the session has changed
    // since it was last opened or saved.
    SessionDocument(QWidget *dialogs, Capture capture, Apply apply, Picture picture,
                    std::function<bool()> modified);
    ~SessionDocument() override;

    // Problems are shown through the message boxes.
    OpenResult Open(const QString &path);
    // Open, after asking about unsaved changes; Failed when the user kept the session.
    OpenResult OpenAfterQuestion(const QString &path);
    bool Save(const QString &path);
    // Asks "Save changes to NAME before closing?" when the session has changed and saves if
    // told to. False when the session must stay: Cancel, or a save that failed or was cancelled.
    bool ConfirmClose();
    // The drawing area as shown, as a PNG file.
    bool ExportPicture(const QString &path);
    // The file the session was last opened from or saved to; empty if none.
    const QString &FileName() const { return fileName_; }

    void actFileOpenExecute();
    // True when the session was saved; false when that failed or the dialog was cancelled.
    bool actFileSaveExecute();
    bool actFileSaveAsExecute();
    void actFileExportPictureExecute();
    // An Open Recent entry: a file that is gone leaves the list with a notice.
    void OpenRecent(const QString &path);

    // Offers the session of an instance that ended abnormally, then keeps this
    // one's session in a recovery file in folder until the document is destroyed.
    // Documents that never call it write none. True when a session was restored.
    bool StartRecovery(const QString &folder);
    // A change is complete, or a step of a gesture that goes on (a drag, a slider being dragged).
    enum class Change { Complete, Ongoing };
    // Every change of what a session holds ends here: the recovery file follows it, at once for
    // a complete change, at a steady pace while a gesture goes on. Whether it is an edit to ask
    // about is the undo history's to say.
    void Changed(Change change = Change::Complete);

signals:
    // The session now is the one in that file: it was opened from it or saved to it.
    void Opened(const QString &path);
    void Saved(const QString &path);
    // An Open Recent entry names a file that is gone.
    void RecentGone(const QString &path);
    // The recovery file cannot be written (reason in the system's words), for the first time or
    // for another reason; and written again after that.
    void RecoveryFailed(const QString &reason);
    void RecoveryResumed();

private:
    QWidget *dialogs_;
    Capture capture_;
    Apply apply_;
    Picture picture_;
    std::function<bool()> modified_;
    QString fileName_;
    // The writer uses the store: declared after it, it is destroyed first.
    std::unique_ptr<RecoveryStore> recoveryStore_;
    std::unique_ptr<RecoveryWriter> recoveryWriter_;
};

} // namespace crv415
