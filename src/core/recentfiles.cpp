/*
 * Keeps a short list of paths in memory. Load fills it from the user's settings, Add and Remove
 * change only the copy in memory, and Store must be called to write it back.
 */
#include "core/recentfiles.h"

#include <QDir>
#include <QSettings>

namespace crv415 {

namespace {

const QString kKey = QStringLiteral("recentSessions");
const QString kOrganization = QStringLiteral("CRV415");

} // namespace

RecentFiles RecentFiles::Load() {
    RecentFiles recent;
    const QSettings settings(kOrganization, kOrganization);
    for (const QString &path : settings.value(kKey).toStringList()) {
        // Stored entries meet the same limits as added ones: at most kMaxEntries, each path once.
        // The first occurrence stays, which keeps the newest-first order.
        if (QDir::isAbsolutePath(path) && recent.paths_.size() < kMaxEntries &&
            !recent.paths_.contains(path)) {
            recent.paths_.append(path);
        }
    }
    return recent;
}

bool RecentFiles::Store(QString *problem) const {
    QSettings settings(kOrganization, kOrganization);
    settings.setValue(kKey, paths_);
    // Writes at once, so that the status read next covers this write.
    settings.sync();
    if (settings.status() == QSettings::NoError) {
        return true;
    }
    if (problem) {
        *problem =
            QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(settings.fileName()));
    }
    return false;
}

void RecentFiles::Add(const QString &path) {
    // Removed first so that a known path moves to the front: adding c to a,b,c gives c,a,b.
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > kMaxEntries) {
        paths_.removeLast();
    }
}

void RecentFiles::Remove(const QString &path) {
    paths_.removeAll(path);
}

} // namespace crv415
