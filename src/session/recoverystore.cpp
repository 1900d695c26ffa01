#include "session/recoverystore.h"

#include "core/ownerlock.h"
#include "core/privatefiles.h"
#include "session/sessionfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUuid>

namespace crv415 {

namespace {

const QString kLockSuffix = QStringLiteral(".lock");

QString RecoverySuffix() {
    return QLatin1Char('.') + QLatin1String(kSessionFileSuffix);
}

} // namespace

QString RecoveryStore::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery");
}

RecoveryStore::RecoveryStore(QString folder) : folder_(std::move(folder)) {}

RecoveryStore::~RecoveryStore() {
    // A crash does not get here, which is how its file stays behind for AdoptOrphan. An adopted
    // file is removed here too.
    Remove();
}

bool RecoveryStore::TakeSlot(const QString &baseName) {
    // The members change only once the lock is held, so a failed try leaves the store as it was.
    std::unique_ptr<QLockFile> lock = TakeOwnerLock(QDir(folder_).filePath(baseName + kLockSuffix));
    if (!lock) {
        return false;
    }
    lock_ = std::move(lock);
    filePath_ = QDir(folder_).filePath(baseName + RecoverySuffix());
    return true;
}

QString RecoveryStore::Claim() {
    if (lock_) {
        return QString();
    }
    // Made for this user alone; a folder an earlier version made readable by others is still
    // used, as long as no one else can add or remove what it holds.
    if (!QDir().mkpath(QFileInfo(folder_).path()) ||
        (!QFileInfo::exists(folder_) &&
         !QDir().mkdir(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))) {
        return QStringLiteral("cannot create the folder \"%1\"")
            .arg(QDir::toNativeSeparators(folder_));
    }
    if (!OnlyOwnerCanChange(folder_)) {
        return QStringLiteral("the folder \"%1\" can be changed by other users")
            .arg(QDir::toNativeSeparators(folder_));
    }
    const QString baseName =
        QStringLiteral("session-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!TakeSlot(baseName)) {
        return QStringLiteral("cannot create a lock file in \"%1\"")
            .arg(QDir::toNativeSeparators(folder_));
    }
    return QString();
}

QString RecoveryStore::Write(const SessionState &state) {
    if (QString error = Claim(); !error.isEmpty()) {
        return error;
    }
    return WriteSessionData(filePath_, state);
}

void RecoveryStore::Remove() {
    if (!lock_) {
        return;
    }
    // The file goes while the lock is still held; the other way round, another instance could
    // adopt it in between.
    QFile::remove(filePath_);
    Release();
}

void RecoveryStore::Release() {
    lock_.reset();
    filePath_.clear();
}

// Into a folder of its own, where no start looks for recovery files, under a name that says why
// and when; still a session file, so that a newer version, or a patient user, can open it.
QString RecoveryStore::KeepAside(const QString &problem) {
    const QString keptFolder = QDir(folder_).filePath(QStringLiteral("kept"));
    const QString why = IsNewerSessionFormat(filePath_) ? QStringLiteral("newer-version")
                                                        : QStringLiteral("damaged");
    const QString kept =
        QDir(keptFolder)
            .filePath(
                QStringLiteral("%1-%2-%3%4")
                    .arg(QFileInfo(filePath_).completeBaseName(), why,
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                         RecoverySuffix()));
    QFile file(filePath_);
    const bool moved = QDir().mkpath(keptFolder) && file.rename(kept);
    Release();
    if (!moved) {
        return QStringLiteral("A recovery file cannot be restored. %1 It stays where it is, as "
                              "it cannot be moved aside: %2.")
            .arg(problem, file.error() != QFileDevice::NoError
                              ? file.errorString()
                              : QStringLiteral("cannot create the folder \"%1\"")
                                    .arg(QDir::toNativeSeparators(keptFolder)));
    }
    return QStringLiteral("A recovery file cannot be restored. %1 It is kept as \"%2\".")
        .arg(problem, QDir::toNativeSeparators(kept));
}

std::optional<SessionState>
RecoveryStore::AdoptOrphan(const std::function<void(const QString &)> &report) {
    // Files another user could have put there are neither read nor removed.
    if (lock_ || !OnlyOwnerCanChange(folder_)) {
        return std::nullopt;
    }
    const QFileInfoList files =
        QDir(folder_).entryInfoList({QLatin1Char('*') + RecoverySuffix()}, QDir::Files, QDir::Time);
    for (const QFileInfo &file : files) {
        if (!TakeSlot(file.completeBaseName())) {
            continue;
        }
        std::variant<SessionState, QString> read = ReadSessionFile(filePath_);
        if (SessionState *state = std::get_if<SessionState>(&read)) {
            return std::move(*state);
        }
        report(KeepAside(std::get<QString>(read)));
    }
    RemoveStrayLocks();
    return std::nullopt;
}

// An instance that ended before its first write leaves only its lock.
void RecoveryStore::RemoveStrayLocks() {
    const QFileInfoList locks =
        QDir(folder_).entryInfoList({QLatin1Char('*') + kLockSuffix}, QDir::Files);
    for (const QFileInfo &lock : locks) {
        const QString recoveryFile =
            QDir(folder_).filePath(lock.completeBaseName() + RecoverySuffix());
        if (!QFileInfo::exists(recoveryFile)) {
            // Taking a dead owner's lock and letting it go removes the file.
            TakeOwnerLock(lock.filePath());
        }
    }
}

} // namespace crv415
