#pragma once

#include <QByteArray>
#include <QString>

namespace crv415 {

// Every file the program writes goes through here: the file at path is replaced by bytes as a
// whole, or left exactly as it was. Every write, the final flush and the sync to the disk are
// checked, so a full disk, a quota or an I/O error keeps the old file and gives the system's
// reason. Returns an empty string, or that reason in words (without the file's name).
QString WriteFileChecked(const QString &path, const QByteArray &bytes);

} // namespace crv415
