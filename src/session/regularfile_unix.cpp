#include "session/regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crv415 {

namespace {

// Why a file of this type is no session file; empty for a regular file.
QString NotARegularFile(mode_t mode) {
    if (S_ISREG(mode)) {
        return QString();
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("it is a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("it is a named pipe (FIFO), not a file");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("it is a socket, not a file");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("it is a device, not a file");
    }
    return QStringLiteral("it is not a regular file");
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// The type is checked before the file is opened, so that a device is never opened at all, and
// again on the open file, which is opened without blocking so that a named pipe put in its
// place in the meantime cannot stop the program waiting for a writer.
std::variant<QByteArray, QString> ReadRegularFile(const QString &path, qint64 most) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        return SystemError();
    }
    if (QString problem = NotARegularFile(status.st_mode); !problem.isEmpty()) {
        return problem;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return SystemError();
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return file.errorString();
    }
    if (::fstat(descriptor, &status) != 0) {
        return SystemError();
    }
    if (QString problem = NotARegularFile(status.st_mode); !problem.isEmpty()) {
        return problem;
    }
    const QByteArray data = file.read(most + 1);
    if (file.error() != QFileDevice::NoError) {
        return file.errorString();
    }
    if (data.size() > most) {
        return QStringLiteral("it is larger than %1 bytes, far more than a session needs")
            .arg(most);
    }
    return data;
}

} // namespace crv415
