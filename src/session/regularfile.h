#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace crv415 {

// The contents of the regular file at path, up to most bytes, or why not, in words: "it is a
// folder", "it is a device, not a file", "it is larger than 16777216 bytes, far more than a
// session needs" (regularfile_<platform>.cpp).
std::variant<QByteArray, QString> ReadRegularFile(const QString &path, qint64 most);

} // namespace crv415
