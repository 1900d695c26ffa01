#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <variant>

class QImage;
class QPainter;
class QRect;

namespace crv415 {

// Writes PICTURE to PATH as PNG, whole or not at all (an existing file stays as it was when
// the writing fails). Empty on success, otherwise the reason in words.
QString WritePicture(const QString &path, const QImage &picture);

// The format a drawing is written in for a file name: its suffix, lower-cased, when it is
// "svg" or "pdf" (vector paths) or a raster format Qt's image writer supports ("png", "jpg",
// "bmp", ...); "png" without a suffix. Empty when the suffix names none of them.
QByteArray DrawingFormatFor(const QString &path);
// Those formats, for a message: "bmp, jpeg, jpg, pdf, png, svg, ...".
QString DrawingFormats();

// The drawing that paint makes of area (in the coordinates paint draws in), encoded in format:
// a picture of area's size whose top left corner is area's. An SVG keeps the coordinates as
// paint gives them, its view box being area; a raster picture and a PDF page (one point a
// pixel) are moved to start at 0, 0. The bytes, or what went wrong.
std::variant<QByteArray, QString> EncodeDrawing(const QByteArray &format, const QRect &area,
                                                const std::function<void(QPainter &)> &paint);

} // namespace crv415
