/*
 * Builds without Qt Svg: SvgPicture ignores the area, never calls paint and returns a reason
 * instead.
 */
#include "session/svgpicture.h"

namespace crv415 {

bool SvgPicturesWritten() {
    return false;
}

std::variant<QByteArray, QString> SvgPicture(const QRect &,
                                             const std::function<void(QPainter &)> &) {
    return QStringLiteral("this build of CRV415 writes no SVG pictures");
}

} // namespace crv415
