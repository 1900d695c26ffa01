/*
 * Picks the way out for an encoded picture from its path, trying standard output, then a stream,
 * then a regular file; each way returns an empty string on success.
 */
#include "headless/picturetarget.h"

#include "headless/specialfile.h"
#include "headless/standardoutput.h"
#include "session/checkedfilewriter.h"
#include "session/picturefile.h"

#include <cstdio>
#include <unistd.h>

namespace crv415 {

namespace {

const QString kStandardOutput = QStringLiteral("-");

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
    // A returned value, even an empty string, means the path was dealt with there; only nullopt
    // goes on to the file writer.
    if (std::optional<QString> written = WriteUnlessFile(path, picture)) {
        return *written;
    }
    // Whole or not at all, like every file the program writes.
    return WriteFileChecked(path, picture);
}

} // namespace crv415
