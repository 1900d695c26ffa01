#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace crv415 {

// One loaded user-code module. Each load maps a private copy of the file, so a build that
// rewrites the file in place while the program runs never changes code that is mapped; the
// libraries the module finds beside it through $ORIGIN are copied with it, where $ORIGIN of
// the copy finds them. The module is unloaded, and its copies removed, when the object goes.
//
// Loading and unloading run the module's code (static constructors and destructors) and the
// dynamic loader's work on the file; both are guarded calls (moduleguard.h), so a fault, an
// exception, an exit or a hang there is reported instead of ending the program.
class UserModule {
public:
    // Null, with the reason in words for whoever built the module, when the file cannot be
    // loaded: "not found", "unresolved symbol: foo", "segmentation fault at address 0x0
    // while loading, at MakeTables+0x14 (tables.c:12)".
    static std::unique_ptr<UserModule> Load(const QString &path, QString *reason);

    // True for the path of a private copy a module was loaded from.
    static bool IsPrivateCopy(const QString &path);
    // Makes the folder of the private copies, which the first load makes otherwise (with its
    // lock and the look for folders of ended programs): the module's process does it while it
    // waits for its first request.
    static void PrepareCopies();

    ~UserModule();
    UserModule(const UserModule &) = delete;
    UserModule &operator=(const UserModule &) = delete;

    // The export of exactly that name that the module itself defines; an export of a library
    // the module links does not count.
    void *Resolve(const char *name) const;

    // The names the module's file exports, as its dynamic symbol table lists them.
    const QStringList &ExportedNames() const { return exportedNames_; }

    // The file the module was loaded from, and the private copy that is mapped.
    const QString &SourcePath() const { return sourcePath_; }
    const QString &CopyPath() const { return copyPath_; }
    // Where the loader placed the module: its addresses less this are those of its file.
    uintptr_t LoadBase() const;

private:
    UserModule(void *handle, QString sourcePath, QString copyPath, QString copyFolder,
               QStringList exportedNames);

    void *handle_;
    QString sourcePath_;
    QString copyPath_;
    // Holds the copy and the libraries it finds through $ORIGIN; goes with the module.
    QString copyFolder_;
    QStringList exportedNames_;
};

} // namespace crv415
