#include "session/svgpicture.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>

namespace crv415 {

bool SvgPicturesWritten() {
    return true;
}

std::variant<QByteArray, QString> SvgPicture(const QRect &area,
                                             const std::function<void(QPainter &)> &paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(area.size());
    // A CSS pixel, so that a browser shows it at the size of the drawing area.
    svg.setResolution(96);
    svg.setViewBox(area);
    svg.setTitle(QStringLiteral("CRV415 drawing"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        return QStringLiteral("the SVG writer failed");
    }
    paint(painter);
    painter.end();
    return bytes;
}

} // namespace crv415
