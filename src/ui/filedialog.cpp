/*
 * Asks for a file name in one of two ways: a sink set through SetFileDialogSink answers at once
 * and no dialog is built, or else a modal QFileDialog is set up for the kind and run. The sink is
 * one value shared by the whole program, so it stays in force for later calls until it is
 * replaced.
 */
#include "ui/filedialog.h"

#include "session/sessionfile.h"

#include <QFileDialog>

namespace crv415 {

namespace {

// The static is created empty on first use, so it is ready however early it is called, and the
// returned reference lets SetFileDialogSink assign to it.
FileDialogSink &Answer() {
    static FileDialogSink answer;
    return answer;
}

QString SessionFilter() {
    return QStringLiteral("CRV415 sessions (*.%1)").arg(QLatin1String(kSessionFileSuffix));
}

} // namespace

QString AskFileName(FileDialogKind kind, QWidget *parent, const QString &suggested) {
    if (Answer()) {
        return Answer()(kind, suggested);
    }
    QFileDialog dialog(parent);
    dialog.selectFile(suggested);
    switch (kind) {
    case FileDialogKind::OpenSession:
        dialog.setWindowTitle(QStringLiteral("Open Session"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({SessionFilter(), QStringLiteral("All files (*)")});
        break;
    case FileDialogKind::SaveSession:
        dialog.setWindowTitle(QStringLiteral("Save Session"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QLatin1String(kSessionFileSuffix));
        dialog.setNameFilter(SessionFilter());
        break;
    case FileDialogKind::ExportPicture:
        dialog.setWindowTitle(QStringLiteral("Export Picture"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
        break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

void SetFileDialogSink(FileDialogSink answer) {
    Answer() = std::move(answer);
}

} // namespace crv415
