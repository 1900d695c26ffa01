#include "usercode/moduleloader.h"

#include "usercode/moduleimports.h"

#include <QDir>

#include <windows.h>

namespace crv415 {

void *OpenLibrary(const QString &path, QString *error) {
    // No box from the system for a DLL it cannot find or read: the failure is told here.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // The DLL's own folder is searched for the DLLs it imports, before the program's.
    HMODULE library = LoadLibraryExW(name.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The code, read now: the guard's work after the call may set another.
    if (!library) {
        *error = QString::number(GetLastError());
    }
    SetThreadErrorMode(previousMode, nullptr);
    if (library) {
        StandInForExitFunctions(library);
    }
    return reinterpret_cast<void *>(library);
}

void CloseLibrary(void *library) {
    FreeLibrary(reinterpret_cast<HMODULE>(library));
}

// A module's handle is the address it is loaded at.
uintptr_t LibraryLoadBase(void *library) {
    return reinterpret_cast<uintptr_t>(library);
}

void *LibrarySymbol(void *library, const char *name) {
    // GetProcAddress reads the DLL's own export table, nothing it imports.
    return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

QString LoaderReason(const QString &error, const QString &, const QString &) {
    const DWORD code = error.toULong();
    switch (code) {
    case ERROR_MOD_NOT_FOUND:
        return QStringLiteral("a DLL it needs was not found (put it beside the module, or in a "
                              "folder on PATH)");
    case ERROR_PROC_NOT_FOUND:
        return QStringLiteral("a DLL it uses lacks a function it needs (unresolved symbol)");
    case ERROR_BAD_EXE_FORMAT:
        return QStringLiteral("not a 64-bit Windows DLL");
    case ERROR_DLL_INIT_FAILED:
        return QStringLiteral("its start-up code (DllMain or a static constructor) failed");
    default:
        break;
    }
    return qt_error_string(static_cast<int>(code));
}

} // namespace crv415
