#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace crv415 {

// A folder of one running program's own, for files no one else may read or change (the
// private copies of modules, the files of worker processes), made in this user's private
// folder (privatefiles.h) and removed when the program ends normally. A lock file inside names
// its owner, so that the folder of a program that crashed or was killed, which nothing else
// would ever remove, goes when the next program makes one: only folders this user made for
// itself, never through a link.
//
// When the private folder cannot be used (another user made a folder of that name first), the
// folder is made on its own in the system's temporary folder, reachable by this user alone, and
// no folder of an ended program is looked for.
class RunFolder {
public:
    // In the user's private folder; kind begins the folder's name ("copies", "work").
    explicit RunFolder(const QString &kind);
    // In parent, which must be a folder only this user can change, for tests.
    RunFolder(const QString &kind, const QString &parent);
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    bool IsValid() const { return error_.isEmpty(); }
    const QString &Path() const { return path_; }
    QString FilePath(const QString &name) const;
    const QString &ErrorString() const { return error_; }

private:
    void Make(const QString &kind, const QString &parent);

    QString path_;
    std::unique_ptr<QLockFile> owner_;
    QString error_;
};

} // namespace crv415
