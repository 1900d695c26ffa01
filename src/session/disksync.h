#pragma once

#include <QFileDevice>
#include <QString>

namespace crv415 {

// Puts what was written to the open file on the disk, and says what went wrong there:
// QSaveFile::commit() syncs too, but ignores what the sync says; a file system that reports a
// lost write or an exceeded quota only there would otherwise have a damaged file replace a good
// one. Empty when the data is on the disk, or the file system makes no such promise
// (disksync_<platform>.cpp).
QString SyncToDisk(QFileDevice &file);

} // namespace crv415
