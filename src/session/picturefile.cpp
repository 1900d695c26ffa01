#include "session/picturefile.h"

#include "session/checkedfilewriter.h"

#include <QBuffer>
#include <QImage>

namespace crv415 {

// Encoded in memory first, so that the file is written by the one checked writer.
QString WritePicture(const QString &path, const QImage &picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        return QStringLiteral("the PNG writer failed");
    }
    return WriteFileChecked(path, png);
}

} // namespace crv415
