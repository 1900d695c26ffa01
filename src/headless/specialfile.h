#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace crv415 {

// Where a picture goes that is not a file: into a FIFO or a device (written into, never made
// or replaced), and never over a folder. What came of the write, or the reason there was
// none; nullopt when path is a regular file or nothing yet, for the checked file writer
// (specialfile_<platform>.cpp).
std::optional<QString> WriteUnlessFile(const QString &path, const QByteArray &bytes);

} // namespace crv415
