#pragma once

#include <QByteArray>
#include <QString>

class QImage;

namespace crv415 {

// The image format for an output path: its suffix, lower-cased, when Qt's image writer
// supports it ("png", "jpg", "bmp", ...); "png" for a path without a suffix and for "-".
// Empty when the suffix names no format the writer supports.
QByteArray PictureFormatFor(const QString &path);

// The suffixes PictureFormatFor accepts, for a message: "bmp, jpeg, jpg, png, ...".
QString SupportedPictureFormats();

// Writes picture to path in format: "-" is standard output; a FIFO or a device is opened and
// written as a stream, never replaced; anything else is a regular file, written whole or not
// at all (an existing file stays as it was when the writing fails). Standard output refuses a
// terminal, and a socket or a folder is refused. Empty on success, otherwise the reason.
QString WritePictureTo(const QString &path, const QImage &picture, const QByteArray &format);

} // namespace crv415
