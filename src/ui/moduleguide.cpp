/*
 * Works out where the installed module guide lies from the running program's folder and hands the
 * file to the desktop; a message box names the path when either step fails.
 */
#include "ui/moduleguide.h"

#include "core/prompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace crv415 {

QString ModuleGuidePath(const QString &programFolder) {
    // Folds "." and ".." by text alone, so the path need not exist.
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(CRV415_GUIDE_FROM_PROGRAM)));
}

void OpenModuleGuide() {
    const QString path = ModuleGuidePath(QCoreApplication::applicationDirPath());
    // A folder of that name counts as missing too.
    if (!QFileInfo(path).isFile()) {
        ShowMessage(QStringLiteral("The module guide is not installed: there is no \"%1\".")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        ShowMessage(QStringLiteral("No program on this desktop opens the module guide. It is "
                                   "\"%1\".")
                        .arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace crv415
