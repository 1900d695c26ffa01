#include "core/runfolder.h"

#include "core/ownerlock.h"
#include "core/privatefiles.h"
#include "core/programoutput.h"

#include <QDir>
#include <QTemporaryDir>

namespace crv415 {

namespace {

const QLatin1String kOwnerFile("owner.lock");

QString OwnerFile(const QString &folder) {
    return QDir(folder).filePath(kOwnerFile);
}

// Removes the run folders in parent whose owner has ended. Folders of running programs, folders
// without an owner's lock, and anything that is not a folder this user made for itself are left
// alone.
void RemoveAbandonedRunFolders(const QString &parent, const QString &own) {
    const QDir dir(parent);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        // A folder without the lock is not one of ours, or its owner is still making it.
        if (folder == own || !IsOwnPrivateFolder(folder) || !QFileInfo::exists(OwnerFile(folder))) {
            continue;
        }
        if (auto lock = TakeOwnerLock(OwnerFile(folder))) {
            lock.reset();
            RemoveOwnPrivateFolder(folder);
        }
    }
}

} // namespace

RunFolder::RunFolder(const QString &kind) {
    const QString location = UserPrivateFolderLocation();
    const QString problem = MakeOwnPrivateFolder(location);
    if (problem.isEmpty()) {
        Make(kind, location);
        return;
    }
    // A folder of its own in the temporary folder: mkdtemp makes it for this user alone.
    QTemporaryDir alone(
        QDir(QDir::tempPath()).filePath(QStringLiteral("crv415-%1-XXXXXX").arg(kind)));
    if (!alone.isValid()) {
        error_ = problem;
        return;
    }
    alone.setAutoRemove(false);
    PrintProgramLine(QStringLiteral("%1; the private files of this run go to %2")
                         .arg(problem, QDir::toNativeSeparators(alone.path())));
    path_ = alone.path();
    owner_ = TakeOwnerLock(OwnerFile(path_));
    if (!owner_) {
        error_ = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(OwnerFile(path_)));
    }
}

RunFolder::RunFolder(const QString &kind, const QString &parent) {
    Make(kind, parent);
}

void RunFolder::Make(const QString &kind, const QString &parent) {
    QTemporaryDir folder(QDir(parent).filePath(kind + QLatin1String("-XXXXXX")));
    if (!folder.isValid()) {
        error_ = folder.errorString();
        return;
    }
    folder.setAutoRemove(false);
    path_ = folder.path();
    owner_ = TakeOwnerLock(OwnerFile(path_));
    if (!owner_) {
        error_ = QStringLiteral("cannot lock %1").arg(QDir::toNativeSeparators(OwnerFile(path_)));
        return;
    }
    RemoveAbandonedRunFolders(parent, path_);
}

RunFolder::~RunFolder() {
    if (path_.isEmpty()) {
        return;
    }
    owner_.reset();
    RemoveOwnPrivateFolder(path_);
}

QString RunFolder::FilePath(const QString &name) const {
    return QDir(path_).filePath(name);
}

} // namespace crv415
