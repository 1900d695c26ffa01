#pragma once

#include <QString>

#include <memory>

namespace crv415 {

// One loaded user-code module. Each load maps a private copy of the file, so a build that
// rewrites the file in place while the program runs never changes code that is mapped. The
// module is unloaded, and its copy removed, when the object goes.
class UserModule {
public:
    // Null, with the reason in words for whoever built the module, when the file cannot be
    // loaded.
    static std::unique_ptr<UserModule> Load(const QString &path, QString *reason);

    ~UserModule();
    UserModule(const UserModule &) = delete;
    UserModule &operator=(const UserModule &) = delete;

    // The export of exactly that name that the module itself defines; an export of a library
    // the module links does not count.
    void *Resolve(const char *name) const;

    // The file the module was loaded from, and the private copy that is mapped.
    const QString &SourcePath() const { return sourcePath_; }
    const QString &CopyPath() const { return copyPath_; }

private:
    UserModule(void *handle, QString sourcePath, QString copyPath);

    void *handle_;
    void *linkMap_ = nullptr;
    QString sourcePath_;
    QString copyPath_;
};

} // namespace crv415
