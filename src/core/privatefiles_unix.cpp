/*
 * Locates, creates, checks and removes the user's private folder with POSIX calls. The yes/no
 * checks and the removal open the parent, then the folder relative to that descriptor, and judge
 * the fstat of what was opened, so swapping the name afterwards cannot change what was examined.
 * Removal empties the folder through its own descriptor and last unlinks its name in the parent.
 * MakeOwnPrivateFolder works on the path itself and words the first test that fails.
 */
#include "core/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace crv415 {

namespace {

// Mode 0700. It is compared under the mask 07777, so a set-group-ID or sticky bit fails too: 02700
// is not private.
constexpr mode_t kOwnerOnly = S_IRWXU;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same number twice, and the second close could hit a descriptor opened
    // since.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens name in the folder at dirFd as a folder, never through a link.
int OpenFolderAt(int dirFd, const char *name) {
    return openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsOwnPrivate(const struct stat &status) {
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 07777) == kOwnerOnly;
}

// Weaker than IsOwnPrivate: others may read. Mode 0755 passes, 0775 does not.
bool IsChangedByOwnerOnly(const struct stat &status) {
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The parent folder of path opened, and the last part of path in *name.
int OpenParent(const QString &path, QByteArray *name) {
    // cleanPath drops a trailing slash, which would leave fileName empty. For "/" the name stays
    // empty, and the callers refuse that.
    const QFileInfo info(QDir::cleanPath(path));
    *name = QFile::encodeName(info.fileName());
    return open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool StatusAt(const QString &path, struct stat *status) {
    QByteArray name;
    const Descriptor parent(OpenParent(path, &name));
    if (!parent.IsOpen() || name.isEmpty()) {
        return false;
    }
    const Descriptor folder(OpenFolderAt(parent.Get(), name.constData()));
    return folder.IsOpen() && fstat(folder.Get(), status) == 0;
}

// The names are gathered before EmptyFolder removes anything, so no deletion disturbs a running
// readdir. A folder that cannot be listed gives no names; if it holds anything, removing it then
// fails.
std::vector<std::string> EntryNames(int dirFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor under it; the duplicate keeps dirFd open for the caller.
    const int listFd = dup(dirFd);
    if (listFd < 0) {
        return names;
    }
    DIR *dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return names;
    }
    while (const dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return names;
}

// Removes everything in the folder open at dirFd. Each entry is looked at without following
// it; a folder is entered through a descriptor opened with O_NOFOLLOW, so an entry swapped for
// a link after it was looked at is refused rather than followed, and unlinkat removes a link
// itself, never its target.
bool EmptyFolder(int dirFd, dev_t device) {
    bool removed = true;
    for (const std::string &name : EntryNames(dirFd)) {
        struct stat status {};
        if (fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished since the listing counts as removed.
            removed = removed && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            // The unlink stands left of &&, so it runs even after an earlier failure: as much as
            // possible goes, and one failure still makes the result false.
            removed = (unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) && removed;
            continue;
        }
        const Descriptor child(OpenFolderAt(dirFd, name.c_str()));
        struct stat opened {};
        // A folder of another device is a mount point, never ours to empty.
        if (!child.IsOpen() || fstat(child.Get(), &opened) != 0 || opened.st_dev != device ||
            opened.st_uid != geteuid()) {
            removed = false;
            continue;
        }
        removed = EmptyFolder(child.Get(), device) && removed;
        removed = unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 && removed;
    }
    return removed;
}

} // namespace

QString UserPrivateFolderLocation() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative value is ignored, since the folder would then depend on the working directory.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        return QDir(runtime).filePath(QStringLiteral("crv415"));
    }
    return QDir(QDir::tempPath()).filePath(QStringLiteral("crv415-%1").arg(geteuid()));
}

QString MakeOwnPrivateFolder(const QString &path) {
    const QByteArray encoded = QFile::encodeName(path);
    // EEXIST is let through: a folder already there must pass the same tests as a new one.
    if (mkdir(encoded.constData(), kOwnerOnly) != 0 && errno != EEXIST) {
        return QStringLiteral("cannot create %1: %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat status {};
    // lstat describes a link itself, where stat would describe its target and the link test below
    // could never succeed.
    if (lstat(encoded.constData(), &status) != 0) {
        return QStringLiteral("cannot read %1: %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISLNK(status.st_mode)) {
        return QStringLiteral("%1 is a link, not a folder").arg(QDir::toNativeSeparators(path));
    }
    if (!S_ISDIR(status.st_mode)) {
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path));
    }
    if (status.st_uid != geteuid()) {
        return QStringLiteral("%1 belongs to another user").arg(QDir::toNativeSeparators(path));
    }
    if ((status.st_mode & 07777) != kOwnerOnly) {
        // Four octal digits padded with zeros, so mode 0755 reads "0755".
        return QStringLiteral("%1 can be reached by other users (mode %2)")
            .arg(QDir::toNativeSeparators(path))
            .arg(status.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return QString();
}

bool IsOwnPrivateFolder(const QString &path) {
    struct stat status {};
    return StatusAt(path, &status) && IsOwnPrivate(status);
}

bool OnlyOwnerCanChange(const QString &path) {
    struct stat status {};
    return StatusAt(path, &status) && IsChangedByOwnerOnly(status);
}

bool RemoveOwnPrivateFolder(const QString &path) {
    QByteArray name;
    const Descriptor parent(OpenParent(path, &name));
    if (!parent.IsOpen() || name.isEmpty()) {
        return false;
    }
    struct stat status {};
    {
        const Descriptor folder(OpenFolderAt(parent.Get(), name.constData()));
        if (!folder.IsOpen() || fstat(folder.Get(), &status) != 0 || !IsOwnPrivate(status)) {
            return false;
        }
        // The folder's own device goes down the recursion, as the measure by which mount points
        // are recognised.
        if (!EmptyFolder(folder.Get(), status.st_dev)) {
            return false;
        }
    }
    // AT_REMOVEDIR takes only an empty folder, so an entry added after the emptying makes this
    // false instead of being lost.
    return unlinkat(parent.Get(), name.constData(), AT_REMOVEDIR) == 0;
}

} // namespace crv415
