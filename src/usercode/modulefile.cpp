/*
 * Picks the path of the module's file. An explicit path is returned unchecked, even if no file is
 * there; otherwise the folders are tried in order and the first match wins.
 */
#include "usercode/modulefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace crv415 {

namespace {

QStringList ProgramFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    // cleanPath() drops the ".." from the text alone: /opt/crv415/bin gives
    // /opt/crv415/lib/crv415.
    return {program.path(), QDir::cleanPath(program.filePath(QStringLiteral("../lib/crv415")))};
}

} // namespace

QStringList ModuleSearchFolders() {
    return ProgramFolders() + SystemLibraryFolders();
}

QString FindModuleFile(const ModuleLocation &location) {
    if (location.explicitPath) {
        return *location.explicitPath;
    }
    for (const QString &folder : ModuleSearchFolders()) {
        const QFileInfo candidate(QDir(folder), kModuleFileName);
        // A folder of the module's name is passed over.
        if (candidate.isFile()) {
            return candidate.filePath();
        }
    }
    return {};
}

QString WatchedModuleFile(const ModuleLocation &location) {
    const QString found = FindModuleFile(location);
    // ProgramFolders() lists its two folders whether or not they exist, so front() has an entry.
    return found.isEmpty() ? QDir(ProgramFolders().front()).filePath(kModuleFileName) : found;
}

QString NotFoundReason(const ModuleLocation &location) {
    if (location.explicitPath) {
        return QStringLiteral("not found");
    }
    QStringList places = ProgramFolders();
    places.append(QStringLiteral("the system's library path"));
    return QStringLiteral("not found; looked in: ") + places.join(QStringLiteral(", "));
}

} // namespace crv415
