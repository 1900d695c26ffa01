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
    // Another check may have put the same file there meanwhile: either is right.
    if (!QFile::rename(made, cached)) {
        QFile::remove(made);
    }
    return HoldsDrawings(cached) ? cached : QString();
}

} // namespace crv415
