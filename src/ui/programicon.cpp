/*
 * Renders the built-in SVG afresh for each icon size, so no pixmap is scaled from another.
 */
#include "ui/programicon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace crv415 {

QIcon ProgramIcon() {
    QSvgRenderer renderer(QStringLiteral(":/crv415/crv415.svg"));
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through around the drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace crv415
