/*
 * Follows a module's needed libraries breadth first through run paths that start at $ORIGIN,
 * reading each library it finds to look for that one's own. The queue holds a file's bytes with
 * its folder relative to the module's, since $ORIGIN means the folder of the file that names it.
 * The set of paths already seen keeps a library from being listed twice and ends circular
 * dependencies.
 */
#include "usercode/origindependencies.h"

#include "usercode/elffile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace crv415 {

namespace {

// The part of a run path entry after a leading $ORIGIN or ${ORIGIN}: "" or "/lib"; nothing
// for an entry that does not start there.
std::optional<QString> AfterOrigin(const QByteArray &entry) {
    for (const char *name : {"$ORIGIN", "${ORIGIN}"}) {
        const QByteArray origin(name);
        // The slash check turns away longer names: "$ORIGIN/lib" gives "/lib", "$ORIGINAL" gives
        // nothing.
        if (entry.startsWith(origin) &&
            (entry.size() == origin.size() || entry.at(origin.size()) == '/')) {
            return QFile::decodeName(entry.mid(origin.size()));
        }
    }
    return std::nullopt;
}

} // namespace

QList<QByteArray> NeededLibraries(const QByteArray &module) {
    return ElfFile(module).Needed();
}

QList<OriginDependency> FindOriginDependencies(const QByteArray &module, const QString &folder) {
    QList<OriginDependency> found;
    // Files to read, each with its folder relative to the module's.
    QList<std::pair<QByteArray, QString>> pending{{module, QString()}};
    QSet<QString> seen;
    while (!pending.isEmpty()) {
        const auto [bytes, relativeFolder] = pending.takeFirst();
        const ElfFile elf(bytes);
        const QList<QByteArray> runPath = elf.RunPath();
        for (const QByteArray &name : elf.Needed()) {
            // The linker opens a name with a slash as a path and does not search for it.
            if (name.isEmpty() || name.contains('/')) {
                continue;
            }
            for (const QByteArray &entry : runPath) {
                const auto rest = AfterOrigin(entry);
                if (!rest) {
                    continue;
                }
                // The leading dot keeps the rest relative: from folder "lib", "/../x" and
                // "libb.so" give "x/libb.so".
                const QString relativePath =
                    QDir::cleanPath(QDir(relativeFolder)
                                        .filePath(QStringLiteral(".") + *rest + QLatin1Char('/') +
                                                  QFile::decodeName(name)));
                const QString file = QDir::cleanPath(QDir(folder).filePath(relativePath));
                if (!QFileInfo(file).isFile()) {
                    continue;
                }
                if (!seen.contains(relativePath)) {
                    seen.insert(relativePath);
                    found.append({file, relativePath});
                    QFile library(file);
                    // A library that cannot be opened stays listed, but its own needs are not
                    // followed.
                    if (library.open(QIODevice::ReadOnly)) {
                        pending.append({library.readAll(), QFileInfo(relativePath).path()});
                    }
                }
                // The first existing file wins, even one already seen.
                break;
            }
        }
    }
    return found;
}

} // namespace crv415
