#pragma once

#include <QString>

class QImage;

namespace crv415 {

// Writes PICTURE to PATH as PNG, whole or not at all (an existing file stays as it was when
// the writing fails). Empty on success, otherwise the reason in words.
QString WritePicture(const QString &path, const QImage &picture);

} // namespace crv415
