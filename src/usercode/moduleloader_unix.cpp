/*
 * Wraps the dynamic linker around one handle: opening yields it, and the base lookup, symbol
 * lookup and closing take it. A failed open leaves the linker's raw words in *error, the kind of
 * text LoaderReason rewords for the user.
 */
#include "usercode/moduleloader.h"

#include <QFile>

#include <dlfcn.h>
#if defined(__ELF__)
#include <link.h>
#endif

namespace crv415 {

void *OpenLibrary(const QString &path, QString *error) {
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() clears its message once read, so it is called once and kept.
        const char *words = dlerror();
        *error = words ? QString::fromLocal8Bit(words) : QString();
    }
    return library;
}

void CloseLibrary(void *library) {
    dlclose(library);
}

uintptr_t LibraryLoadBase(void *library) {
#if defined(__ELF__)
    link_map *map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map) {
        return map->l_addr;
    }
#endif
    Q_UNUSED(library);
    // Zero leaves addresses unshifted when no link map is available.
    return 0;
}

void *LibrarySymbol(void *library, const char *name) {
    void *symbol = dlsym(library, name);
    if (!symbol) {
        return nullptr;
    }
#if defined(__ELF__)
    // dlsym also searches the libraries the module depends on.
    void *own = nullptr;
    Dl_info info;
    void *owner = nullptr;
    // Each loaded object has its own link_map, so equal pointers prove the module itself defines
    // the symbol; a failed query counts as not exported.
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
        dladdr1(symbol, &info, &owner, RTLD_DL_LINKMAP) == 0 || owner != own) {
        return nullptr;
    }
#endif
    return symbol;
}

// The dynamic linker names the copy; the user knows the file they built.
QString LoaderReason(const QString &error, const QString &copyPath, const QString &sourcePath) {
    QString reason = error.isEmpty() ? QStringLiteral("cannot be loaded") : error;
    const QString undefined = QStringLiteral("undefined symbol: ");
    const qsizetype at = reason.indexOf(undefined);
    // "/tmp/m.so: undefined symbol: Spline, version V1" becomes "unresolved symbol: Spline".
    if (at >= 0) {
        QString symbol = reason.mid(at + undefined.size());
        // Versioned symbols come with a note on the version after a comma.
        symbol = symbol.section(QLatin1Char(','), 0, 0).trimmed();
        return QStringLiteral("unresolved symbol: ") + symbol;
    }
    // Must precede the prefix check, which looks for sourcePath.
    reason.replace(copyPath, sourcePath);
    const QString prefix = sourcePath + QStringLiteral(": ");
    if (reason.startsWith(prefix)) {
        reason.remove(0, prefix.size());
    }
    return reason;
}

} // namespace crv415
