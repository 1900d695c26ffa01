#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace crv415 {

// What a file dialog asks for.
enum class FileDialogKind {
    OpenSession,
    SaveSession,
    ExportPicture,
};

// Every file dialog of the program goes through here, so that tests can answer it instead of
// blocking on a modal dialog. Returns the chosen path, or an empty string when cancelled.
// suggested is the file name (or full path) the dialog starts with. A save dialog adds the
// kind's suffix to a name typed without one and asks before replacing an existing file.
QString AskFileName(FileDialogKind kind, QWidget *parent, const QString &suggested);

// Answers the dialogs by answer instead; an empty one shows them again.
using FileDialogSink = std::function<QString(FileDialogKind kind, const QString &suggested)>;
void SetFileDialogSink(FileDialogSink answer);

} // namespace crv415
