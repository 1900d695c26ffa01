/*
 * Picks an image format from an output path and writes a picture there. WritePictureTo looks at
 * what the path refers to and chooses between a stream and a regular file; streams get the picture
 * encoded in memory first. The writing helpers return an empty string for success and otherwise
 * the reason, which travels up unchanged to the caller.
 */
#include "headless/picturetarget.h"

#include "headless/standardoutput.h"
#include "session/picturefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crv415 {

namespace {

const QString kStandardOutput = QStringLiteral("-");

// Call this directly after the system call that failed, since a later call may overwrite errno.
QString Errno() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString Encode(const QImage &picture, const QByteArray &format, QByteArray &bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture)) {
        return writer.errorString();
    }
    return QString();
}

QString WriteStream(int descriptor, const QImage &picture, const QByteArray &format) {
    QByteArray bytes;
    // Encoding into memory first means a failed encoding sends no bytes to the descriptor, and an
    // encoder that seeks can work even when the target is a pipe.
    const QString problem = Encode(picture, format, bytes);
    return problem.isEmpty() ? WriteAll(descriptor, bytes) : problem;
}

QString WriteDevice(const QString &path, const QImage &picture, const QByteArray &format) {
    // No O_CREAT and no O_TRUNC: the device or FIFO is written into, never made or replaced.
    // A FIFO waits here for its reader, as any writer into a FIFO does.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return Errno();
    }
    QString problem = WriteStream(descriptor, picture, format);
    // The descriptor is closed whether or not the writing worked. An error from close is reported
    // only if nothing failed before, so the first reason wins.
    if (::close(descriptor) != 0 && problem.isEmpty()) {
        problem = Errno();
    }
    return problem;
}

// Whole or not at all, like the PNG writer the window uses for its pictures.
QString WriteRegularFile(const QString &path, const QImage &picture, const QByteArray &format) {
    if (format == "png") {
        return WritePicture(path, picture);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        // A failure of the file itself is the more exact reason, so it is preferred to the
        // writer's. Returning without commit discards the temporary file and leaves an existing
        // target as it was.
        return file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    }
    // Only here does the new content take the target's place.
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace

QByteArray PictureFormatFor(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (path == kStandardOutput || suffix.isEmpty()) {
        return QByteArrayLiteral("png");
    }
    const QByteArray format = suffix.toLatin1();
    // "plot.JPG" gives "jpg" if the writer lists it; an unlisted suffix gives an empty result,
    // which RunRender takes as a refusal.
    return QImageWriter::supportedImageFormats().contains(format) ? format : QByteArray();
}

QString SupportedPictureFormats() {
    QStringList names;
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        names.append(QString::fromLatin1(format));
    }
    return names.join(QStringLiteral(", "));
}

QString WritePictureTo(const QString &path, const QImage &picture, const QByteArray &format) {
    if (path == kStandardOutput) {
        if (::isatty(STDOUT_FILENO)) {
            return QStringLiteral("standard output is a terminal; redirect it into a file or a pipe");
        }
        return WriteStream(STDOUT_FILENO, picture, format);
    }
    struct stat status {};
    // stat follows symbolic links, so a link to a device is treated as the device. When stat
    // fails, as for a path that does not exist yet, control falls through to the regular file,
    // whose writer creates it or reports why it cannot.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return QStringLiteral("it is a folder");
        }
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
            return WriteDevice(path, picture, format);
        }
        if (!S_ISREG(status.st_mode)) {
            return QStringLiteral("it is neither a file, a FIFO nor a device");
        }
    }
    return WriteRegularFile(path, picture, format);
}

} // namespace crv415
