#include "debugoutput/savedebuglines.h"

#include "debugoutput/debuglinestore.h"

#include <QSaveFile>

namespace crv415 {

QString SaveDebugLines(const QString &fileName, const DebugLineStore &lines) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    lines.ForEachOldestFirst([&file](const QString &line) {
        QByteArray bytes = line.toLocal8Bit();
        bytes.append('\n');
        file.write(bytes);
    });
    // A failed write leaves the file in error, and commit then keeps the old file.
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace crv415
