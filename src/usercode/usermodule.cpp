#include "usercode/usermodule.h"

#include "usercode/copyfolder.h"
#include "usercode/modulefile.h"
#include "usercode/moduleguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#if defined(__ELF__)
#include <link.h>
#endif

#include <cstdio>

namespace crv415 {

namespace {

const CopyFolder &Copies() {
    static const CopyFolder folder(QDir::tempPath());
    return folder;
}

QString WritePrivateCopy(const QString &sourcePath, const QByteArray &bytes, QString *reason) {
    static int copies = 0;
    if (!Copies().IsValid()) {
        *reason = QStringLiteral("cannot make a private copy: ") + Copies().ErrorString();
        return {};
    }
    const QString copyPath = QDir(Copies().Path())
                                 .filePath(QStringLiteral("%1-%2").arg(++copies).arg(
                                     QFileInfo(sourcePath).fileName()));
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) {
        *reason = QStringLiteral("cannot make a private copy: ") + copy.errorString();
        copy.remove();
        return {};
    }
    return copyPath;
}

// The dynamic linker names the copy; the user knows the file they built.
QString LinkerReason(const QString &copyPath, const QString &sourcePath) {
    const char *error = dlerror();
    QString reason = error ? QString::fromLocal8Bit(error) : QStringLiteral("cannot be loaded");
    const QString undefined = QStringLiteral("undefined symbol: ");
    const qsizetype at = reason.indexOf(undefined);
    if (at >= 0) {
        QString symbol = reason.mid(at + undefined.size());
        // Versioned symbols come with a note on the version after a comma.
        symbol = symbol.section(QLatin1Char(','), 0, 0).trimmed();
        return QStringLiteral("unresolved symbol: ") + symbol;
    }
    reason.replace(copyPath, sourcePath);
    const QString prefix = sourcePath + QStringLiteral(": ");
    if (reason.startsWith(prefix)) {
        reason.remove(0, prefix.size());
    }
    return reason;
}

struct OpenCall {
    QByteArray path;
    void *handle = nullptr;
};

// Resolving everything now turns a module with missing symbols into a load failure instead
// of a crash on its first call.
void OpenCopy(void *call) {
    auto *open = static_cast<OpenCall *>(call);
    open->handle = dlopen(open->path.constData(), RTLD_NOW | RTLD_LOCAL);
}

void CloseHandle(void *handle) {
    dlclose(handle);
}

// What went wrong in the module's code or in the loader's work on it, as "... while loading".
QString GuardedLoaderReason(const ModuleFault &fault, const QString &stage) {
    if (fault.timedOut) {
        return QStringLiteral("did not finish %1 within %2 s (a static %3 that never returns?)")
            .arg(stage, QString::number(fault.limitSeconds),
                 stage == QLatin1String("loading") ? QStringLiteral("constructor")
                                                    : QStringLiteral("destructor"));
    }
    if (fault.exited) {
        return QStringLiteral("called %1 while %2").arg(fault.signal, stage);
    }
    if (fault.place.isEmpty()) {
        return QStringLiteral("%1 while %2").arg(fault.signal, stage);
    }
    return QStringLiteral("%1 while %2, %3").arg(fault.signal, stage, fault.place);
}

} // namespace

bool UserModule::IsPrivateCopy(const QString &path) {
    return Copies().IsValid() && path.startsWith(Copies().Path() + QLatin1Char('/'));
}

std::unique_ptr<UserModule> UserModule::Load(const QString &path, QString *reason) {
    QString ignored;
    QString &why = reason ? *reason : ignored;
    if (!QFileInfo(path).isFile()) {
        why = QFileInfo::exists(path) ? QStringLiteral("not a file") : QStringLiteral("not found");
        return nullptr;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot be read: ") + source.errorString();
        return nullptr;
    }
    // What is checked is what is copied, even while a build goes on writing the file.
    const QByteArray bytes = source.readAll();
    why = InspectModuleBytes(bytes);
    if (!why.isEmpty()) {
        return nullptr;
    }
    const QString copyPath = WritePrivateCopy(path, bytes, &why);
    if (copyPath.isEmpty()) {
        return nullptr;
    }
    OpenCall open{QFile::encodeName(copyPath)};
    // A fault here leaves the half-loaded copy mapped for good: the loader gave no handle
    // to unload it with (docs/module-guide.md, "What the guard cannot undo").
    if (const auto fault = CallModule(OpenCopy, &open)) {
        why = GuardedLoaderReason(*fault, QStringLiteral("loading"));
        QFile::remove(copyPath);
        return nullptr;
    }
    if (!open.handle) {
        why = LinkerReason(copyPath, path);
        QFile::remove(copyPath);
        return nullptr;
    }
    return std::unique_ptr<UserModule>(new UserModule(open.handle, path, copyPath));
}

UserModule::UserModule(void *handle, QString sourcePath, QString copyPath)
    : handle_(handle), sourcePath_(std::move(sourcePath)), copyPath_(std::move(copyPath)) {
#if defined(__ELF__)
    dlinfo(handle_, RTLD_DI_LINKMAP, &linkMap_);
#endif
}

UserModule::~UserModule() {
    if (const auto fault = CallModule(CloseHandle, handle_)) {
        std::fprintf(stderr, "crv415: %s: %s; its code stays loaded\n",
                     qPrintable(QFileInfo(sourcePath_).fileName()),
                     qPrintable(GuardedLoaderReason(*fault, QStringLiteral("unloading"))));
        std::fflush(stderr);
    }
    QFile::remove(copyPath_);
}

void *UserModule::Resolve(const char *name) const {
    void *symbol = dlsym(handle_, name);
    if (!symbol) {
        return nullptr;
    }
#if defined(__ELF__)
    // dlsym also searches the libraries the module depends on.
    Dl_info info;
    void *owner = nullptr;
    if (dladdr1(symbol, &info, &owner, RTLD_DL_LINKMAP) == 0 || owner != linkMap_) {
        return nullptr;
    }
#endif
    return symbol;
}

} // namespace crv415
