#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace crv415 {

// The folder that holds one running program's private copies of modules, made under PARENT
// (the system's temporary folder) and removed when the program ends normally. A lock file
// inside names its owner, so that the folder of a program that crashed or was killed, which
// nothing else would ever remove, goes when the next program makes its own.
class CopyFolder {
public:
    explicit CopyFolder(const QString &parent);
    CopyFolder(const CopyFolder &) = delete;
    CopyFolder &operator=(const CopyFolder &) = delete;

    bool IsValid() const { return error_.isEmpty(); }
    QString Path() const { return folder_.path(); }
    const QString &ErrorString() const { return error_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<QLockFile> owner_;
    QString error_;
};

} // namespace crv415
