#pragma once

#include <QByteArray>
#include <QString>

namespace crv415 {

// The picture format for an output path, as DrawingFormatFor (session/picturefile.h) gives
// it; "png" for "-".
QByteArray PictureFormatFor(const QString &path);

// Writes the encoded picture to path: "-" is standard output; a FIFO or a device is opened and
// written as a stream, never replaced; anything else is a regular file, written whole or not
// at all (an existing file stays as it was when the writing fails). Standard output refuses a
// terminal, and a socket or a folder is refused. Empty on success, otherwise the reason.
QString WritePictureTo(const QString &path, const QByteArray &picture);

} // namespace crv415
