/*
 * Turns drawings and images into the bytes of a picture file. EncodeDrawing() picks the SVG, PDF
 * or raster encoder by format and returns either the bytes or a reason in words, while
 * DrawingFormatFor() chooses that format from a file name. The encoders share PaintInto(), which
 * clips to the area, and work in memory; of the functions here, only WritePicture() writes a file.
 */
#include "session/picturefile.h"

#include "session/checkedfilewriter.h"
#include "session/svgpicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <algorithm>

namespace crv415 {

namespace {

const QByteArray kSvg = QByteArrayLiteral("svg");
const QByteArray kPdf = QByteArrayLiteral("pdf");

QList<QByteArray> Formats() {
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    if (SvgPicturesWritten()) {
        formats << kSvg;
    }
    formats << kPdf;
    std::sort(formats.begin(), formats.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first. Duplicates
    // arise when Qt's own list already names svg or pdf.
    formats.erase(std::unique(formats.begin(), formats.end()), formats.end());
    return formats;
}

// What is drawn outside the area stays out of the picture, in every format.
void PaintInto(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &paint) {
    // The clip is given in the coordinates that paint uses, so a caller that moves the origin must
    // translate the painter before calling this.
    painter.setClipRect(area);
    paint(painter);
}

std::variant<QByteArray, QString> Pdf(const QRect &area,
                                      const std::function<void(QPainter &)> &paint) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("CRV415"));
    pdf.setTitle(QStringLiteral("CRV415 drawing"));
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(area.size()), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        return QStringLiteral("the PDF writer failed");
    }
    // For an area whose top left corner is 10, 20, this moves the point 10, 20 to the page's 0, 0.
    painter.translate(-area.topLeft());
    PaintInto(painter, area, paint);
    // The writer completes the document when the painter ends; bytes returned earlier would be an
    // unfinished PDF.
    painter.end();
    return bytes;
}

std::variant<QByteArray, QString> Raster(const QByteArray &format, const QRect &area,
                                         const std::function<void(QPainter &)> &paint) {
    QImage picture(area.size(), QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by an exception.
    if (picture.isNull()) {
        return QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
            .arg(area.width())
            .arg(area.height());
    }
    // A new QImage holds uninitialised pixels, so whatever paint leaves untouched needs a colour
    // first.
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&picture);
        painter.translate(-area.topLeft());
        PaintInto(painter, area, paint);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        return writer.errorString();
    }
    return bytes;
}

} // namespace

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

QByteArray DrawingFormatFor(const QString &path) {
    // Only the part after the last dot counts: "plan.v2.SVG" gives "svg", and "plan" has no suffix
    // and becomes png.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty()) {
        return QByteArrayLiteral("png");
    }
    return Formats().contains(suffix) ? suffix : QByteArray();
}

QString DrawingFormats() {
    QStringList names;
    for (const QByteArray &format : Formats()) {
        names.append(QString::fromLatin1(format));
    }
    return names.join(QStringLiteral(", "));
}

std::variant<QByteArray, QString> EncodeDrawing(const QByteArray &format, const QRect &area,
                                                const std::function<void(QPainter &)> &paint) {
    // Tested before an encoder is chosen, because a QImage without width or height is null too and
    // Raster() would blame the memory.
    if (area.isEmpty()) {
        return QStringLiteral("the drawing area is empty");
    }
    // When SVG pictures cannot be written, "svg" falls through to Raster(), where Qt's image
    // writer decides whether it knows the format.
    if (format == kSvg && SvgPicturesWritten()) {
        return SvgPicture(area,
                          [&paint, &area](QPainter &painter) { PaintInto(painter, area, paint); });
    }
    if (format == kPdf) {
        return Pdf(area, paint);
    }
    return Raster(format, area, paint);
}

} // namespace crv415
