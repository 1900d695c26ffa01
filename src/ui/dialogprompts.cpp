/*
 * Shows the program's messages, yes-or-no and save questions, and file choices as modal Qt
 * dialogs, and returns the answers as plain values. The message boxes take the active window as
 * parent; file dialogs take the parent the caller passes. Each call blocks in its own event loop
 * until the user answers, so no state is kept between calls. Closing a dialog without choosing
 * counts as the cautious answer: false, Cancel or an empty path.
 */
#include "ui/dialogprompts.h"

#include "session/sessionfile.h"

#include <crv415/usercode.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace crv415 {

namespace {

// Gives the same suffix that the save dialog uses as its default, so a session saved under a bare
// name is listed again when opening.
QString SessionFilter() {
    return QStringLiteral("CRV415 sessions (*.%1)").arg(QLatin1String(kSessionFileSuffix));
}

} // namespace

void DialogPrompts::Message(const QString &text, const QString &detail, bool error) {
    if (error) {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text,
                              QMessageBox::Ok);
        return;
    }
    // Built by hand because the static functions of QMessageBox have no argument for an
    // informative text under the main one.
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(detail);
    box.exec();
}

// Enter answers Yes, the default button. Escape or closing the box counts as No, so the result is
// then false.
bool DialogPrompts::Question(const QString &text) {
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(),
                                 text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

SaveChoice DialogPrompts::SaveQuestion(const QString &text) {
    switch (QMessageBox::question(
        QApplication::activeWindow(), QApplication::applicationName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    // Covers both the Cancel button and closing the box, so the caller never takes a dismissed
    // question for a Discard.
    default:
        return SaveChoice::Cancel;
    }
}

QString DialogPrompts::FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) {
    QFileDialog dialog(parent);
    dialog.selectFile(suggested);
    // Saving is the mode the kinds start from; those that open a file switch it to AcceptOpen
    // below.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    switch (kind) {
    case FileDialogKind::OpenSession:
        dialog.setWindowTitle(QStringLiteral("Open Session"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({SessionFilter(), QStringLiteral("All files (*)")});
        break;
    case FileDialogKind::SaveSession:
        dialog.setWindowTitle(QStringLiteral("Save Session"));
        dialog.setDefaultSuffix(QLatin1String(kSessionFileSuffix));
        dialog.setNameFilter(SessionFilter());
        break;
    case FileDialogKind::ExportPicture:
        dialog.setWindowTitle(QStringLiteral("Export Picture"));
        dialog.setDefaultSuffix(QStringLiteral("png"));
        dialog.setNameFilters({QStringLiteral("PNG pictures (*.png)"),
                               QStringLiteral("SVG drawings (*.svg)"),
                               QStringLiteral("PDF documents (*.pdf)")});
        // A name typed without a suffix takes the chosen filter's.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
                // For "SVG drawings (*.svg)" the first section leaves "svg)" and the second cuts
                // it to "svg". The signal comes only when the filter changes, so the "png" set
                // above serves the first filter until then.
                dialog.setDefaultSuffix(
                    filter.section(QStringLiteral("*."), 1).section(QLatin1Char(')'), 0, 0));
            });
        break;
    case FileDialogKind::SaveDebugLines:
        dialog.setWindowTitle(QStringLiteral("Save Messages"));
        dialog.setNameFilters(
            {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
        break;
    case FileDialogKind::LoadModule:
        // A module may have any name, as with --module.
        dialog.setWindowTitle(QStringLiteral("Load Module"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // The filter takes the suffix from the platform's module file name, the part after its
        // last dot.
        dialog.setNameFilters(
            {QStringLiteral("Modules (*.%1)")
                 .arg(QFileInfo(QStringLiteral(CRV415_MODULE_FILE_NAME)).suffix()),
             QStringLiteral("All files (*)")});
        break;
    }
    // An empty string stands for a cancelled dialog, so callers must test for it before using the
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace crv415
