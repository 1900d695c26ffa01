#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace crv415 {

// A library a module (or a library of its) finds through a run path relative to its own
// folder, "$ORIGIN" in ELF terms.
struct OriginDependency {
    // The library's file, beside the module or below or above it.
    QString file;
    // Where it lies relative to the module's folder: "libhelper.so", "lib/libhelper.so",
    // "../lib/libhelper.so".
    QString relativePath;
};

// The names of the libraries the module file of these contents asks for (DT_NEEDED), in order;
// empty for files that are not ELF of this machine's class.
QList<QByteArray> NeededLibraries(const QByteArray &module);

// The libraries that the dynamic linker would find through $ORIGIN run paths for the module
// file of these contents in folder, and for the libraries so found, in turn: each needed name
// looked up in the $ORIGIN entries of DT_RPATH or DT_RUNPATH in order, the first file that
// exists winning. Empty for files that are not ELF of this machine's class or whose dynamic
// section cannot be read.
QList<OriginDependency> FindOriginDependencies(const QByteArray &module, const QString &folder);

} // namespace crv415
