#pragma once

#include <crv415/usercode.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace crv415 {

// The module's file name on this platform, as the search and the messages use
// it.
inline constexpr QLatin1String kModuleFileName{CRV415_MODULE_FILE_NAME};

// Where the user-code module comes from: a path given on the command line (or
// by a test), or the search.
struct ModuleLocation {
    std::optional<QString> explicitPath;
};

// The folders the search looks in, in order: the program's own folder, ../lib/crv415 beside
// it (where an installed program keeps its modules), then the dynamic linker's own library
// path for the program (LD_LIBRARY_PATH, the program's run path, the system's folders). The
// current directory only where that library path itself names it.
QStringList ModuleSearchFolders();

// The system's part of that search: the dynamic linker's library path on Linux; on Windows the
// system folders and PATH, where LoadLibrary looks (modulefile_<platform>.cpp).
QStringList SystemLibraryFolders();

// The module's file: the explicit path as given, or the first file of the module's name in
// the search folders. Empty when the search finds none.
QString FindModuleFile(const ModuleLocation &location);

// The file the program watches for a new build: the module's file, or where one would be
// found first when there is none yet.
QString WatchedModuleFile(const ModuleLocation &location);

// Why a file of these contents cannot be a module for this program, in words for whoever
// built it: "not a shared library (the file is too short)", "built for AArch64; this program
// runs x86-64 code", "incomplete: the file ends inside its code (is it still being
// written?)". Empty when the dynamic linker may try it.
QString InspectModuleBytes(const QByteArray &bytes);

// The names of the functions and objects a module of these contents exports, from its
// dynamic symbol table; empty for a file InspectModuleBytes refuses, and where this platform's
// modules are not read here.
QStringList ExportedNames(const QByteArray &bytes);

// "not found; looked in: /opt/crv415/bin, /opt/crv415/lib/crv415, the system's library
// path"; for an explicit path, "not found".
QString NotFoundReason(const ModuleLocation &location);

} // namespace crv415
