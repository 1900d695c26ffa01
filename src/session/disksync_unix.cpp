#include "session/disksync.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace crv415 {

// EINVAL and EROFS mean that the file system makes no such promise at all.
QString SyncToDisk(QFileDevice &file) {
    if (::fsync(file.handle()) == 0 || errno == EINVAL || errno == EROFS) {
        return QString();
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace crv415
