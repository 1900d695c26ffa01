#include "session/picturefile.h"

#include <QImage>
#include <QSaveFile>

namespace crv415 {

QString WritePicture(const QString &path, const QImage &picture) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (!picture.save(&file, "PNG")) {
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : QStringLiteral("the PNG writer failed");
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace crv415
