#include "usercode/copyfolder.h"

#include "core/ownerlock.h"

#include <QDir>

namespace crv415 {

namespace {

const QLatin1String kFolderPrefix("crv415-");
const QLatin1String kOwnerFile("owner.lock");

QString FolderTemplate(const QString &parent) {
    return QDir(parent).filePath(kFolderPrefix + QLatin1String("XXXXXX"));
}

QString OwnerFile(const QString &folder) {
    return QDir(folder).filePath(kOwnerFile);
}

// Removes the copy folders under PARENT whose owner has ended; folders of running programs
// and folders without an owner's lock are left alone.
void RemoveAbandonedCopyFolders(const QString &parent) {
    const QDir dir(parent);
    const QStringList names = dir.entryList({kFolderPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        // A folder without the lock is not one of ours, or its owner is still making it.
        if (!QFileInfo::exists(OwnerFile(folder))) {
            continue;
        }
        if (TakeOwnerLock(OwnerFile(folder))) {
            QDir(folder).removeRecursively();
        }
    }
}

} // namespace

CopyFolder::CopyFolder(const QString &parent) : folder_(FolderTemplate(parent)) {
    if (!folder_.isValid()) {
        error_ = folder_.errorString();
        return;
    }
    owner_ = TakeOwnerLock(OwnerFile(folder_.path()));
    if (!owner_) {
        error_ = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(OwnerFile(Path())));
        return;
    }
    RemoveAbandonedCopyFolders(parent);
}

} // namespace crv415
