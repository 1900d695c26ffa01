#include "usercode/moduleloader.h"

#include <crv415/usercode.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace crv415 {

namespace {

void *Open(const QByteArray &file, QString *error) {
    // Resolving everything now turns a module with missing symbols into a
    // load failure instead of a crash on its first call.
    void *handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error) {
        const char *reason = dlerror();
        *error = reason ? QString::fromLocal8Bit(reason) : QString();
    }
    return handle;
}

} // namespace

void *OpenUserModule(const ModuleLocation &location, QString *error) {
    if (location.explicitPath) {
        return Open(QFile::encodeName(*location.explicitPath), error);
    }
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(CRV415_MODULE_FILE_NAME));
    if (QFileInfo::exists(beside)) {
        return Open(QFile::encodeName(beside), error);
    }
    // A name without a slash: the dynamic linker's own search, which does not
    // look in the current directory.
    return Open(QByteArrayLiteral(CRV415_MODULE_FILE_NAME), error);
}

void *ResolveExport(void *module, const char *name) {
    return module ? dlsym(module, name) : nullptr;
}

} // namespace crv415
