/*
 * Takes a file's stamp with stat, which follows symbolic links, so the link's target is what
 * counts; a failed stat gives exists false.
 */
#include "usercode/modulewatcher.h"

#include <QFile>

#include <sys/stat.h>

namespace crv415 {

FileStamp StampOf(const QString &path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return {true, static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
            static_cast<qint64>(status.st_size),
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

} // namespace crv415
