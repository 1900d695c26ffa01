#include "headless/specialfile.h"

#include "headless/standardoutput.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crv415 {

namespace {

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

std::optional<QString> WriteUnlessFile(const QString &path, const QByteArray &bytes) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
        return QStringLiteral("it is a folder");
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
        return WriteDevice(path, bytes);
    }
    return QStringLiteral("it is neither a file, a FIFO nor a device");
}

} // namespace crv415
