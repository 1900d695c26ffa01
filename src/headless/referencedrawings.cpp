#include "headless/referencedrawings.h"

#include "headless/check.h"
#include "headless/checkrecords.h"
#include "headless/checkscenes.h"
#include "headless/headlessoptions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace crv415 {

namespace {

// The cache file of the reference's drawings of these scenes, by this program version.
QString CachedDrawingsPath(const CheckOptions &check, const QString &sha256) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/crv415/reference-drawings");
    if (!QDir().mkpath(folder)) {
        return QString();
    }
    return QStringLiteral("%1/%2-crv415-%3-scenes-%4-%5.records")
        .arg(folder, sha256, check.programVersion)
        .arg(kSceneSetVersion)
        .arg(SceneSelectionName(check.scenes));
}

bool HoldsDrawings(const QString &path) {
    const WorkerRecords records = ReadRecords(path);
    return records.finished && records.hasHeader && records.header.loaded;
}

// Drawings of a reference that faulted or hung hold what one run's time limit made of it, not
// what the reference draws: they serve the run that made them, not the next.
bool WorthKeeping(const QString &path) {
    const WorkerRecords records = ReadRecords(path);
    return records.header.userInitFault.isEmpty() &&
           std::none_of(records.results.begin(), records.results.end(),
                        [](const SceneResult &result) { return !result.fault.isEmpty(); });
}

} // namespace

QString Sha256(const QString &path, QString &problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        problem = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString KeptReferenceDrawings(const CheckOptions &check, const QString &sha256,
                              const QString &scratch, QString &problem) {
    const QString cached = CachedDrawingsPath(check, sha256);
    if (!cached.isEmpty() && HoldsDrawings(cached)) {
        return cached;
    }
    const QString made =
        cached.isEmpty()
            ? scratch
            : QStringLiteral("%1.%2.part").arg(cached).arg(QCoreApplication::applicationPid());
    const QString failed = ComputeReferenceDrawings(
        ModuleOptions{check.referencePath, check.module.timeoutSeconds}, check.scenes, made);
    if (!failed.isEmpty()) {
        QFile::remove(made);
        problem = failed;
        return QString();
    }
    if (made == scratch) {
        return made;
    }
    if (!WorthKeeping(made)) {
        QFile::remove(scratch);
        if (QFile::rename(made, scratch)) {
            return scratch;
        }
        QFile::remove(made);
        return QString();
    }
    // Another check may have put the same file there meanwhile: either is right.
    if (!QFile::rename(made, cached)) {
        QFile::remove(made);
    }
    return HoldsDrawings(cached) ? cached : QString();
}

} // namespace crv415
