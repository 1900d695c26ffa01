#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace crv415 {

// The platform's loader, for UserModule: dlopen on Linux, LoadLibrary on Windows
// (moduleloader_<platform>.cpp).

// Loads the library at path with every symbol resolved now, so that a module with missing
// symbols fails here rather than crashing on its first call. Runs the library's constructors:
// call it inside the guard. Null, with the loader's words in *error, on failure.
void *OpenLibrary(const QString &path, QString *error);
void CloseLibrary(void *library);
// Where the loader placed the library: its addresses less this are those of its file.
uintptr_t LibraryLoadBase(void *library);
// The function or object the library itself exports under name, never one of the libraries
// it depends on; null when it has none.
void *LibrarySymbol(void *library, const char *name);
// The loader's words for a failure, with the private copy's path given as the file the user
// built: "unresolved symbol: Spline", "not a 64-bit Windows DLL".
QString LoaderReason(const QString &error, const QString &copyPath, const QString &sourcePath);

} // namespace crv415
