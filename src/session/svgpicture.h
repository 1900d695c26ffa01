#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <variant>

class QPainter;

namespace crv415 {

// Pictures as SVG, through Qt Svg. A build whose Qt has no Qt Svg (a Windows build from an
// archive without its source) writes none: svgpicture_absent.cpp.
bool SvgPicturesWritten();

// The area as an SVG document at a CSS pixel per drawing pixel, painted by paint; or why not.
std::variant<QByteArray, QString> SvgPicture(const QRect &area,
                                             const std::function<void(QPainter &)> &paint);

} // namespace crv415
