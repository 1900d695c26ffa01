#include "headless/picturetarget.h"

#include "headless/standardoutput.h"
#include "session/checkedfilewriter.h"
#include "session/picturefile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crv415 {

namespace {

const QString kStandardOutput = QStringLiteral("-");

QString Errno() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString WriteDevice(const QString &path, const QByteArray &picture) {
    // No O_CREAT and no O_TRUNC: the device or FIFO is written into, never made or replaced.
    // A FIFO waits here for its reader, as any writer into a FIFO does.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return Errno();
    }
    QString problem = WriteAll(descriptor, picture);
    if (::close(descriptor) != 0 && problem.isEmpty()) {
        problem = Errno();
    }
    return problem;
}

} // namespace

QByteArray PictureFormatFor(const QString &path) {
    return path == kStandardOutput ? QByteArrayLiteral("png") : DrawingFormatFor(path);
}

QString WritePictureTo(const QString &path, const QByteArray &picture) {
    if (path == kStandardOutput) {
        if (::isatty(STDOUT_FILENO)) {
            return QStringLiteral(
                "standard output is a terminal; redirect it into a file or a pipe");
        }
        return WriteAll(STDOUT_FILENO, picture);
    }
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return QStringLiteral("it is a folder");
        }
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
            return WriteDevice(path, picture);
        }
        if (!S_ISREG(status.st_mode)) {
            return QStringLiteral("it is neither a file, a FIFO nor a device");
        }
    }
    // Whole or not at all, like every file the program writes.
    return WriteFileChecked(path, picture);
}

} // namespace crv415
