// Windows finds a DLL's own DLLs in the DLL's folder first (the module is loaded with
// LOAD_WITH_ALTERED_SEARCH_PATH), so those beside it go with its private copy.
#include "usercode/origindependencies.h"

#include "usercode/peimage.h"

#include <QDir>
#include <QFileInfo>

namespace crv415 {

QList<QByteArray> NeededLibraries(const QByteArray &module) {
    QList<QByteArray> names;
    const auto image = ReadPeImage(module);
    if (std::holds_alternative<PeImage>(image)) {
        for (const QString &name : std::get<PeImage>(image).imports) {
            names.append(name.toLatin1());
        }
    }
    return names;
}

QList<OriginDependency> FindOriginDependencies(const QByteArray &module, const QString &folder) {
    QList<OriginDependency> found;
    const auto image = ReadPeImage(module);
    if (!std::holds_alternative<PeImage>(image)) {
        return found;
    }
    for (const QString &name : std::get<PeImage>(image).imports) {
        // A name with a path in it is not one the search looks up beside the module.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
            continue;
        }
        const QFileInfo beside(QDir(folder), name);
        if (beside.isFile()) {
            found.append({beside.filePath(), beside.fileName()});
        }
    }
    return found;
}

} // namespace crv415
